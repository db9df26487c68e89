#pragma once
// The screen attribute slots every window takes its colours from, filled once
// from the colour scheme chosen at start-up.

#include <array>
#include <cstdint>

namespace tql::tui {

enum class ColourScheme : std::uint8_t { Colour, SchemeL, SchemeB };

// Slot numbers. Some slots serve two purposes; both names are given.
namespace slot {
inline constexpr int Shadow = 0;
inline constexpr int Field = 1;
inline constexpr int FieldCursor = 2;
inline constexpr int Dialog = 3;
inline constexpr int Frame = 4;
inline constexpr int Button = 5;
inline constexpr int ButtonCursor = 6;
inline constexpr int GridCell = 9;
inline constexpr int GridCellCursor = 10;
inline constexpr int GridBackground = 11;
inline constexpr int GridFrame = 12;
inline constexpr int MenuItem = 13;
inline constexpr int MenuItemCursor = 14;
inline constexpr int MenuHotKey = 15;
inline constexpr int MenuHotKeyCursor = 16;
inline constexpr int PullDown = 17;
inline constexpr int MenuInactiveItem = 18;
inline constexpr int ActiveBarBackground = 18;
inline constexpr int Status = 18;
inline constexpr int MenuInactiveItemCursor = 19;
inline constexpr int MenuInactiveHotKey = 20;
inline constexpr int StatusAlert = 20;
inline constexpr int MenuInactiveHotKeyCursor = 21;
inline constexpr int Backdrop = 25;
inline constexpr int Count = 27;
}  // namespace slot

class ColourTable {
public:
    ColourTable() : ColourTable(ColourScheme::Colour) {}
    explicit ColourTable(ColourScheme scheme);

    std::uint8_t operator[](int s) const { return slots_.at(static_cast<std::size_t>(s)); }
    void set(int s, std::uint8_t attr) { slots_.at(static_cast<std::size_t>(s)) = attr; }
    ColourScheme scheme() const { return scheme_; }

private:
    ColourScheme scheme_;
    std::array<std::uint8_t, slot::Count> slots_{};
};

// A two-colour display gets SchemeB whatever was asked for.
inline ColourScheme effectiveScheme(ColourScheme requested, bool monochrome)
{
    return monochrome ? ColourScheme::SchemeB : requested;
}

// The colours a form draws with.
struct Palette {
    std::uint8_t field = 0x3F;
    std::uint8_t fieldCursor = 0x7E;
    std::uint8_t background = 0x30;
    std::uint8_t frame = 0x30;
    std::uint8_t button = 0x03;
    std::uint8_t buttonCursor = 0x7E;
    std::uint8_t shadow = 0x08;

    // Dialog windows: slots 1 to 6, shadow slot 0.
    static Palette dialog(const ColourTable& c);
    // The grade grid: cells 9, cell under the cursor 10, background 11, frame 12.
    static Palette grid(const ColourTable& c);
};

}  // namespace tql::tui
