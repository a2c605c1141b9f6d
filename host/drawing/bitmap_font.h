// A tiny built-in 5 x 7 pixel font for labels: upper-case letters, digits and
// some punctuation; lower-case letters are drawn as upper case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zyp_display {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;  // one blank column between characters

// Rows top first; bit 4 is the leftmost column. Unknown characters give a box.
const std::uint8_t* GlyphRows(char c);

// Width in pixels of text drawn at the given scale.
int TextWidth(const std::string& text, int scale);

// Calls plot(x, y) for every set pixel of text drawn with its top-left corner
// at (x, y), each font pixel a scale x scale square.
void DrawLabel(const std::string& text, int x, int y, int scale, const std::function<void(int, int)>& plot);

}  // namespace zyp_display
