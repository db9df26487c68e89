// A small program for the key-probe scenario: it shows every key it receives
// by name, one per line, until Ctrl+Q. The scenario types keys into it through
// tmux and reads the names back.

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>

#include "platform/signals.hpp"
#include "tui/real_terminal.hpp"

using namespace tql;

int main()
{
    platform::installSignalHandlers();
    tui::RealTerminal term;
    std::deque<std::string> lines;
    int count = 0;
    std::string title = "tql key probe, pid " + std::to_string(::getpid()) + ": type keys, Ctrl+Q ends";
    for (;;) {
        tui::Screen screen;
        screen.put(0, 0, title, 0x1F);
        int row = 2;
        for (const std::string& line : lines) screen.put(row++, 0, line, 0x07);
        term.present(screen);

        std::optional<tui::Key> key = term.readKey(-1);
        if (!key) {
            if (platform::terminationRequested() || term.hungUp()) return 1;
            continue;
        }
        if (*key == tui::Key::ctrl('q')) return 0;
        if (key->code == tui::KeyCode::Resize) continue;
        lines.push_back("key " + std::to_string(++count) + ": " + tui::keyName(*key));
        if (lines.size() > 20) lines.pop_front();
    }
}
