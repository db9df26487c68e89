#pragma once
// What the status line shows of the open gradebook: the change mark, the
// protection flag and the file name (NAME.TQL, without its directory).

#include "ui/status_line.hpp"

namespace tql::ui {

class App;

class BookStatus final : public StatusSource {
public:
    explicit BookStatus(const App& app) : app_(app) {}
    bool changed() const override;
    bool encrypted() const override;
    std::string fileName() const override;

private:
    const App& app_;
};

}  // namespace tql::ui
