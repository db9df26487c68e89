#include "ui/book_status.hpp"

#include "core/file_names.hpp"
#include "ui/app.hpp"

namespace tql::ui {

bool BookStatus::changed() const { return app_.book.changed != 0; }

bool BookStatus::encrypted() const { return app_.book.cipher.isOn(); }

void showFileName(App& app)
{
    if (!app.status) return;
    app.status->setFileName(core::fileNameOnly(app.book.bookFile.path));
    if (app.status->isOpen()) app.status->refresh();
}

}  // namespace tql::ui
