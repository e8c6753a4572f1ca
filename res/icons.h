#pragma once

// The program's icons as XPM image data (32 x 32, 16 colours): icon 2 is the tide picture
// in miniature shown in the About box, icon 104 a single dark cyan pixel on transparency.
// nullptr for an id that has no icon.
const char* const* LoadIconXpm(int id);
