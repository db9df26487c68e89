#include "tui/file_name_dialog.hpp"

#include <algorithm>

#include "tui/boxes.hpp"
#include "tui/form.hpp"

namespace tql::tui {

namespace {

bool isNameCharacter(unsigned char c)
{
    const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return letterOrDigit || c == '\\' || c == '/' || c == '.' || c == ':' || c == '_';
}

constexpr DialogItem kFileNameItems[] = {
    label(1, 0, " Filename:"),
    // 25 positions on screen, scrolling to hold any name the check allows:
    // a long name is never cut unseen.
    textField("FLD_filename", 1, 10, 25, kLongestFileName),
};

}  // namespace

void takeBackslashAsSlash(TextField& field)
{
    field.takesAllCharacters = true;
    field.onKey = [](Form&, Field&, Key& key) {
        if (key.isChar() && key.ch == '\\') key.ch = '/';
        return false;
    };
}

std::string withSlashes(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Forms draw the cursor by the Insert state, so the field shows the insert
// cursor from the first frame.
void startInInsertMode(Tui& tui) { tui.setInsertMode(true); }

int isValidFileName(Tui& tui, std::string_view name)
{
    if (name.size() > kLongestFileName) {
        messageBox(tui, "Invalid filename");
        return 0;
    }
    for (char c : name) {
        if (!isNameCharacter(static_cast<unsigned char>(c))) {
            messageBox(tui, "Invalid characters in filename");
            return 0;
        }
    }
    // Nothing before the extension (".tql", "terms/.tql", a blank field) would
    // make a hidden file here, which no list shows; DOS could not make it at all.
    const std::size_t slash = name.find_last_of("/\\:");
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (file.empty() || file.front() == '.') {
        messageBox(tui, "Invalid filename");
        return 0;
    }
    return 1;
}

int askFileName(Tui& tui, std::string_view title, std::string_view defaultExtension, std::string& name)
{
    for (;;) {
        Form form(tui, Dialog({7, 21, 3, 36}, title, KeyConvention::Plain, kFileNameItems));
        auto& field = form.field<TextField>("FLD_filename");
        field.setValue(defaultExtension);
        takeBackslashAsSlash(field);
        startInInsertMode(tui);
        const int result = form.run();
        tui.hide(form.window());
        if (result == kEscaped) {
            name.clear();
            return 0;
        }
        std::string typed = field.value();
        if (isValidFileName(tui, typed)) {
            name = withSlashes(std::move(typed));
            return 1;
        }
        messageBox(tui, kInvalidFilename);
    }
}

}  // namespace tql::tui
