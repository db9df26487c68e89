#include "platform/paper.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>

namespace tql::platform {

Paper paperFromMillimetres(int width, int height)
{
    auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    if ((near(width, 216) && near(height, 279)) || (near(width, 279) && near(height, 216))) return Paper::Letter;
    return Paper::A4;
}

Paper localePaper()
{
// _NL_PAPER_WIDTH and _NL_PAPER_HEIGHT are enumerators, not macros: only
// glibc itself can be asked for.
#if defined(__GLIBC__)
    // A locale object of its own: the program's global locale stays "C".
    locale_t paper = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
    if (paper == static_cast<locale_t>(0)) return Paper::A4;
    // glibc hands these numbers back in the pointer itself.
    const auto height = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_HEIGHT, paper)));
    const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_WIDTH, paper)));
    ::freelocale(paper);
    return paperFromMillimetres(width, height);
#else
    return Paper::A4;
#endif
}

}  // namespace tql::platform
