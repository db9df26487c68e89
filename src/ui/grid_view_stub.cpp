// Stand-in for the grade grid until the real one is merged: a window with the
// names, and the hot keys the shell dispatches. Removed when the grid lands.
#include <cstdio>

#include "tui/window.hpp"
#include "ui/app.hpp"
#include "ui/grid_view.hpp"

namespace tql::ui {

// The window is null before buildGrid and after destroyGrid, so code that draws in it has to test
// it first.
struct GradeGridView::Impl {
    std::unique_ptr<tui::Window> window;
};

GradeGridView::GradeGridView(App& app) : app_(app), impl_(std::make_unique<Impl>()) {}
// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
GradeGridView::~GradeGridView() = default;

int GradeGridView::buildGrid()
{
    const tui::Palette p = tui::Palette::grid(app_.tui.colours());
    tui::Rect r = layout_ == core::ScoreGrid ? tui::Rect{1, 0, 21, 78} : tui::Rect{5, 2, 18, 26};
    // The new window is made before the assignment frees the old one, so a rebuild has both for a
    // moment. It holds no names until loadGrid runs.
    impl_->window = std::make_unique<tui::Window>(r, p.background, tui::FrameStyle::Single, p.frame);
    if (layout_ == core::ScoreGrid) impl_->window->setTitle(headerText());
    app_.tui.show(*impl_->window);
    app_.grid = this;
    return 1;
}

void GradeGridView::destroyGrid() { impl_->window.reset(); }

int GradeGridView::loadGrid()
{
    if (!impl_->window) return 1;
    impl_->window->clear();
    const core::RosterGrid& roster = app_.book.roster;
    // Students past the window's last row are not drawn. In ScoreGrid the name goes at offset 16,
    // where Name/ID starts in headerText, just after the star at 15.
    for (int i = 0; i < roster.count() && i < impl_->window->rows(); ++i)
        impl_->window->put(i, layout_ == core::ScoreGrid ? 16 : 1, showNames_ ? roster.getName(i) : roster.getId(i));
    return 1;
}

int GradeGridView::storeGrid() { return app_.book.roster.created() ? 1 : -1; }

int GradeGridView::runGrid()
{
    ShellState& s = app_.shell;
    // A command already pending on entry ends the turn before any key is read, so it has to be
    // cleared between turns. Keys that match nothing are dropped.
    while (s.pendingCommand == cmd::None) {
        tui::Key k = app_.tui.readKey();
        if (k.is(tui::KeyCode::Esc) || k.is(tui::KeyCode::F10)) s.pendingCommand = cmd::OpenMenu;
        else if (k.is(tui::KeyCode::F1)) s.pendingCommand = cmd::KeyReference;
        else if (k.isAltLetter('s')) s.pendingCommand = cmd::Save;
        else if (k.isAltLetter('q')) s.pendingCommand = cmd::SaveAndQuit;
        else if (k.isAltLetter('c')) s.pendingCommand = cmd::ComputeAverage;
        else if (k.isAltLetter('x')) s.pendingCommand = cmd::ExchangeName;
        else if (k.isAltLetter('n')) s.pendingCommand = k.isAltLetterShifted('n') ? cmd::ClassNote : cmd::StudentNote;
        else if (k.isAltLetter('v')) s.pendingCommand = k.isAltLetterShifted('v') ? cmd::ViewClassNote : cmd::ViewStudentNote;
        else {
            for (char t : {'f', 'l', 'o', 't', 'p', 'e'})
                if (k.isAltLetter(t)) {
                    s.pendingCommand = cmd::OpenMenu;
                    // runMenuBar uses this letter to choose the title, so Alt-T leaves 't' for
                    // Stats. Esc and F10 leave menuTitle as it was.
                    s.menuTitle = t;
                }
        }
    }
    return s.quitRequested ? 0 : 1;
}

int GradeGridView::changeLayout()
{
    // The window's size depends on the layout, so the switch needs a new window, and the names
    // need another loadGrid.
    layout_ = layout_ == core::ScoreGrid ? core::NameList : core::ScoreGrid;
    return buildGrid();
}

int GradeGridView::saveDefaultLayout()
{
    app_.book.settings.defaultLayout = layout_;
    app_.book.markChanged();
    return 1;
}

int GradeGridView::scrollColumns(CommandCode) { return 0; }
int GradeGridView::goToScore() { return 0; }
int GradeGridView::quickAdd() { return 0; }
int GradeGridView::currentStudentIndex() const { return 0; }

// column is left untouched in both layouts.
int GradeGridView::currentScoreColumn(int&) const { return layout_ == core::NameList ? 0 : -1; }

void GradeGridView::updateRowArrow() {}
void GradeGridView::moveToStudent(int) {}

std::string GradeGridView::headerText() const
{
    // At least 1, because the modulo below would otherwise divide by zero in a book without
    // columns.
    const int n = app_.book.columnCount > 0 ? app_.book.columnCount : 1;
    int c[6];
    // Column numbers wrap round and are shown from 1: with first_ 4 and six columns the header
    // reads 5, 6, 1, 2, 3, 4.
    for (int k = 0; k < 6; ++k) c[k] = (first_ + k) % n + 1;
    char text[96];
    std::snprintf(text, sizeof text, "       Ave  Gr *Name/ID          Sn    %3d    %3d    %3d    %3d    %3d    %3d  ",
                  c[0], c[1], c[2], c[3], c[4], c[5]);
    return text;
}

}  // namespace tql::ui
