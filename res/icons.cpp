/*
 * Selects one of the XPM images compiled in through the two includes by resource number.
 */
#include "icons.h"

#include "resource.h"

namespace
{
#include "ebbmark.xpm"
#include "tide.xpm"
} // namespace

const char* const* LoadIconXpm(int id)
{
    switch (id) {
    case IDR_MAINFRAME:
        return ebbmark_xpm;
    case IDI_TIDE:
        return tide_xpm;
    default:
        return nullptr;
    }
}
