/*
 * Reads the app's open book afresh at each call and keeps no copy, so the answers follow every
 * change.
 */
#include "ui/book_status.hpp"

#include "core/file_names.hpp"
#include "ui/app.hpp"

namespace tql::ui {

bool BookStatus::changed() const { return app_.book.changed != 0; }

bool BookStatus::encrypted() const { return app_.book.cipher.isOn(); }

std::string BookStatus::fileName() const { return core::fileNameOnly(app_.book.bookFile.path); }

}  // namespace tql::ui
