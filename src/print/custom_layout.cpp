/*
 * Keeps the chosen item codes in order, with a flag per code beside them so that a duplicate is
 * refused without a search. Both arrays and the length must change together.
 */
#include "print/custom_layout.hpp"

#include <cstdio>

namespace tql::print {

void CustomLayout::clearLayout()
{
    order_.fill(-1);
    chosen_.fill(0);
    length_ = 0;
}

int CustomLayout::addItem(int code)
{
    if (code < 0 || code >= kCapacity) return 0;
    if (chosen_[static_cast<std::size_t>(code)]) return 0;
    // Cannot run past the end: each code enters once, and there are kCapacity codes.
    order_[static_cast<std::size_t>(length_)] = static_cast<std::int16_t>(code);
    chosen_[static_cast<std::size_t>(code)] = 1;
    ++length_;
    return 1;
}

int CustomLayout::itemAt(int position) const
{
    if (position < 0 || position >= kCapacity) return -1;
    return order_[static_cast<std::size_t>(position)];
}

bool CustomLayout::isChosen(int code) const
{
    return code >= 0 && code < kCapacity && chosen_[static_cast<std::size_t>(code)] != 0;
}

int CustomLayout::positionOf(int code) const
{
    for (int i = 0; i < length_; ++i)
        if (order_[static_cast<std::size_t>(i)] == code) return i;
    return -1;
}

std::string CustomLayout::marker(int code) const
{
    const int at = positionOf(code);
    if (at < 0) return "    ";
    char text[16];
    std::snprintf(text, sizeof text, "(%d>", at + 1);
    std::string m = text;
    // Position 3 gives "(3> " and position 12 gives "(12>", so item names stay aligned.
    m.resize(4, ' ');
    return m;
}

}  // namespace tql::print
