#include "downarrow.h"

#include <algorithm>
#include <iterator>

namespace
{

// Tip at (187,162), head based on y = 100, shaft up to y = 37.
constexpr POINT kDown[7] = {{187, 162}, {250, 100}, {212, 100}, {212, 37},
                            {162, 37},  {162, 100}, {125, 100}};

} // namespace

CDownArrow::CDownArrow()
{
    std::copy(std::begin(kDown), std::end(kDown), m_ptArrow);
}
