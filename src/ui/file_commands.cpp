#include "ui/file_commands.hpp"

#include <string>

#include "core/book_files.hpp"
#include "core/classbook.hpp"
#include "core/prompter.hpp"
#include "ui/app.hpp"
#include "ui/commands.hpp"
#include "ui/file_context.hpp"
#include "ui/file_dialogs.hpp"
#include "ui/journal_recovery.hpp"
#include "ui/password_dialogs.hpp"

namespace tql::ui {

namespace {

constexpr std::string_view kGradebookExtension = ".tql";

// "Save current file first?" before the open gradebook is replaced. False
// when the user cancelled (Esc), and the command is to stop.
bool settleCurrentFile(FileContext& ctx)
{
    core::ClassBook& book = ctx.book();
    if (!book.changed) return true;
    const int answer = ctx.io.prompter.askYesNo("Save current file first?");
    const bool goOn = core::answerSaveFirst(ctx.io, book, answer) == 1;
    if (answer == 0) dropUnsavedChanges(ctx.app);
    ctx.refreshStatus();
    return goOn;
}

// After a new gradebook or a load: the grid (from the menu) and the status line.
void showOpenedGradebook(FileContext& ctx, bool askSave)
{
    if (askSave) ctx.showNewGradebook();
    ctx.refreshStatus();
}

// The context lives only for this call, so a command must not keep the reference it is given.
template <class Command>
int withContext(App& app, Command&& command)
{
    FileContext ctx = fileContextOf(app);
    return command(ctx);
}

}  // namespace

// Settling comes before the dialog, so cancelling the name afterwards does not undo a save already
// made. A core result other than 1 comes back as 0 here, whereas loadGradebookCommand passes
// core's result on unchanged.
int newGradebookCommand(FileContext& ctx, bool askSave)
{
    if (askSave && !settleCurrentFile(ctx)) return 0;
    std::string name;
    int columns = 30;
    if (askNewFile(ctx.tui(), "[ New File ]", kGradebookExtension, name, columns) != 1) return 0;
    if (core::newGradebook(ctx.io, ctx.book(), name, columns) != 1) return 0;
    showOpenedGradebook(ctx, askSave);
    return 1;
}

int loadGradebookCommand(FileContext& ctx, bool askSave)
{
    if (askSave && !settleCurrentFile(ctx)) return 0;
    std::string name;
    if (chooseGradebookFile(ctx, name) != 1) return 0;
    const int loaded = core::loadGradebookByName(ctx.io, ctx.book(), name);
    if (loaded == 1) {
        offerRecovery(ctx.app);
        showOpenedGradebook(ctx, askSave);
    }
    return loaded;
}

int loadGradebookByNameCommand(FileContext& ctx, std::string_view name)
{
    const int loaded = core::loadGradebookByName(ctx.io, ctx.book(), name);
    if (loaded == 1) {
        offerRecovery(ctx.app);
        ctx.refreshStatus();
    }
    return loaded;
}

int saveCommand(FileContext& ctx)
{
    // "File saved." stays on the status line; the change mark follows with the
    // normal status after it.
    return core::saveGradebook(ctx.io, ctx.book());
}

int saveAsCommand(FileContext& ctx)
{
    std::string name;
    if (askFileName(ctx.tui(), "[ New File Name ]", kGradebookExtension, name) != 1) return 0;
    // The message stays on the status line; the new name follows with the normal status after it.
    return core::saveGradebookAs(ctx.io, ctx.book(), name);
}

int writeNamesCommand(FileContext& ctx)
{
    std::string name;
    if (askFileName(ctx.tui(), "[ Write Names ]", kGradebookExtension, name) != 1) return 0;
    return core::writeNames(ctx.io, ctx.book(), name);
}

int passwordProtectionCommand(FileContext& ctx)
{
    const core::CipherState before = ctx.book().cipher;
    const int result = editProtection(ctx);
    // The journal is never kept under another protection than the class's.
    const core::CipherState& now = ctx.book().cipher;
    if (now.isOn() != before.isOn() || now.checkValue() != before.checkValue()) ctx.app.journal.rewrite();
    return result;
}

int newGradebookCommand(App& app, bool askSave)
{
    // The lambda's ctx is a FileContext, so overload resolution picks the function above and does
    // not call this one again.
    return withContext(app, [&](FileContext& ctx) { return newGradebookCommand(ctx, askSave); });
}

int loadGradebookCommand(App& app, bool askSave)
{
    return withContext(app, [&](FileContext& ctx) { return loadGradebookCommand(ctx, askSave); });
}

int loadGradebookByNameCommand(App& app, std::string_view name)
{
    return withContext(app, [&](FileContext& ctx) { return loadGradebookByNameCommand(ctx, name); });
}

int saveGradebookCommand(App& app)
{
    return withContext(app, [](FileContext& ctx) { return saveCommand(ctx); });
}

void installFileCommands(App& app)
{
    auto handler = [](int (*command)(FileContext&)) {
        // The closure holds its own copy of the function pointer, so it stays valid after this
        // function returns.
        return [command](App& a) { return withContext(a, command); };
    };
    app.commands.set(cmd::Save, handler(saveCommand));
    // Load and New take a second argument, which handler cannot supply; true asks for both the
    // save question and the grid rebuild.
    app.commands.set(cmd::Load, [](App& a) { return loadGradebookCommand(a, true); });
    app.commands.set(cmd::New, [](App& a) { return newGradebookCommand(a, true); });
    app.commands.set(cmd::SaveAs, handler(saveAsCommand));
    app.commands.set(cmd::WriteNames, handler(writeNamesCommand));
    app.commands.set(cmd::ScoresPerStudent, handler(changeScoresPerStudent));
    app.commands.set(cmd::PasswordProtection, handler(passwordProtectionCommand));
    installPasswordDialog(app);
}

}  // namespace tql::ui
