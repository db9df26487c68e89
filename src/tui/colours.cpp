/*
 * Turns the chosen scheme into attribute slots, and the slots into the seven colours a form draws
 * with. A Palette holds copies, so changing a slot with set() affects palettes made afterwards,
 * not existing ones.
 */
#include "tui/colours.hpp"

namespace tql::tui {

namespace {

struct SlotValues {
    int slot;
    std::uint8_t colour, schemeL, schemeB;
};

constexpr SlotValues kSlots[] = {
    {0, 0x08, 0x07, 0x07},  {1, 0x3F, 0x0F, 0x70},  {2, 0x7E, 0x70, 0x0F},
    {3, 0x30, 0x0F, 0x70},  {4, 0x30, 0x0F, 0x70},  {5, 0x03, 0x07, 0x70},
    {6, 0x7E, 0x70, 0x0F},  {9, 0x1F, 0x0F, 0x0F},  {10, 0x7E, 0x70, 0x70},
    {11, 0x17, 0x0F, 0x0F}, {12, 0x17, 0x07, 0x07}, {13, 0x3F, 0x07, 0x70},
    {14, 0x7F, 0x70, 0x07}, {15, 0x3E, 0x70, 0x7F}, {16, 0x7E, 0x70, 0x0F},
    {17, 0x30, 0x07, 0x70}, {18, 0x31, 0x07, 0x70}, {19, 0x7F, 0x70, 0x07},
    {20, 0x3E, 0x70, 0x7F}, {21, 0x7E, 0x70, 0x0F}, {25, 0x03, 0x00, 0x00},
};

}  // namespace

ColourTable::ColourTable(ColourScheme scheme) : scheme_(scheme)
{
    // Slots without a row in the table, such as 7, 8 and 26, keep this value.
    slots_.fill(0x07);
    for (const auto& s : kSlots) {
        std::uint8_t v = scheme == ColourScheme::Colour    ? s.colour
                         : scheme == ColourScheme::SchemeL ? s.schemeL
                                                           : s.schemeB;
        slots_[static_cast<std::size_t>(s.slot)] = v;
    }
}

Palette Palette::dialog(const ColourTable& c)
{
    // The values fill Palette's members by position. All have the same type, so the compiler will
    // not notice a wrong order.
    return {c[slot::Field],  c[slot::FieldCursor],  c[slot::Dialog], c[slot::Frame],
            c[slot::Button], c[slot::ButtonCursor], c[slot::Shadow]};
}

Palette Palette::grid(const ColourTable& c)
{
    // Buttons in a grid take the cell colours, as the table has no separate slots for them.
    return {c[slot::GridCell], c[slot::GridCellCursor], c[slot::GridBackground], c[slot::GridFrame],
            c[slot::GridCell], c[slot::GridCellCursor], c[slot::Shadow]};
}

}  // namespace tql::tui
