/*
 * Draws text and a measuring line straight into a Raster's pixels through FillRect, keeping no
 * state between calls. Text goes through DrawText, which takes its glyph pixels from DrawLabel, at
 * a scale worked out afresh from the picture's size. That gives CornerLineLimit and
 * DrawOverlayTexts the same scale for the same picture. Later drawing covers earlier, so edge
 * texts win over corner lines, and the measure label over its line.
 */
#include "drawing/overlay_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "drawing/bitmap_font.h"

namespace zyp_display {
namespace {

const unsigned char kText[3] = {235, 235, 235};
const unsigned char kEdgeText[3] = {255, 220, 90};
const unsigned char kShadow[3] = {0, 0, 0};
const unsigned char kMeasure[3] = {90, 255, 120};
constexpr int kMargin = 6;

void DrawText(Raster& picture, const std::string& text, int x, int y, int scale, const unsigned char colour[3])
{
    // The shadow comes first, one pixel right and down at either scale, so the coloured text stays
    // whole on top.
    for (const auto* paint : {kShadow, colour}) {
        const int offset = paint == kShadow ? 1 : 0;
        DrawLabel(text, x + offset, y + offset, scale,
                  [&](int px, int py) { FillRect(picture, px, py, 1, 1, paint); });
    }
}

// The part of the segment within the box lo..hi on both axes (Liang and
// Barsky's clipping); false when none is.
bool Clip(double lo, double hi, double* x0, double* y0, double* x1, double* y1)
{
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = *x1 - *x0;
    const double dy = *y1 - *y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {*x0 - lo, hi - *x0, *y0 - lo, hi - *y0};
    // Each pass tests one side of the box. A negative p means the segment enters there and raises
    // t0; a positive p means it leaves and lowers t1. With lo = -2, a level segment from x = -52
    // to 48 has p = -100 and q = -50, so t0 = 0.5 and it starts at x = -2.
    for (int k = 0; k < 4; ++k) {
        // Parallel to this side: dividing would fail, and the segment is either wholly outside it
        // or not limited by it.
        if (p[k] == 0.0) {
            if (q[k] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    if (t0 > t1) {
        return false;
    }
    // Both t values are measured from the original start, which the writes below replace.
    const double ax = *x0;
    const double ay = *y0;
    *x0 = ax + t0 * dx;
    *y0 = ay + t0 * dy;
    *x1 = ax + t1 * dx;
    *y1 = ay + t1 * dy;
    return true;
}

}  // namespace

int OverlayScale(const Raster& picture)
{
    return picture.width >= 900 && picture.height >= 600 ? 2 : 1;
}

std::size_t CornerLineLimit(const Raster& picture)
{
    const int scale = OverlayScale(picture);
    // Characters that fit in half the width, less the margin and a gap of three. A width of 512 at
    // scale 1 gives (256 - 6 - 18) / 6 = 38. The floor of 4 also keeps a negative result out of
    // the unsigned cast. DrawOverlayTexts does not shorten lines itself.
    return static_cast<std::size_t>(
        std::max(4, (picture.width / 2 - kMargin - 3 * kGlyphAdvance * scale) / (kGlyphAdvance * scale)));
}

void DrawOverlayTexts(Raster& picture, const OverlayTexts& texts)
{
    const int scale = OverlayScale(picture);
    const int pitch = (kGlyphHeight + 3) * scale;
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner == 1 || corner == 3;
        const bool bottom = corner >= 2;
        const auto& lines = texts.corners[static_cast<std::size_t>(corner)];
        // The last line has no gap below it, hence the 3 * scale. With height 512 and two lines at
        // scale 1, y is 489, then 499, and the glyphs end at 506, the margin.
        int y = bottom ? picture.height - kMargin - static_cast<int>(lines.size()) * pitch + 3 * scale : kMargin;
        for (const std::string& line : lines) {
            const int x = right ? picture.width - kMargin - TextWidth(line, scale) : kMargin;
            DrawText(picture, line, x, y, scale, kText);
            y += pitch;
        }
    }
    const auto& edges = texts.edges;
    const int glyph = kGlyphHeight * scale;
    const int middleX = picture.width / 2;
    const int middleY = picture.height / 2;
    DrawText(picture, edges[0], kMargin, middleY - glyph / 2, scale, kEdgeText);
    DrawText(picture, edges[1], middleX - TextWidth(edges[1], scale) / 2, kMargin, scale, kEdgeText);
    DrawText(picture, edges[2], picture.width - kMargin - TextWidth(edges[2], scale), middleY - glyph / 2, scale,
             kEdgeText);
    DrawText(picture, edges[3], middleX - TextWidth(edges[3], scale) / 2, picture.height - kMargin - glyph, scale,
             kEdgeText);
}

void DrawMeasureLine(Raster& picture, double x0, double y0, double x1, double y1, const std::string& label)
{
    // NaN would slip through the comparisons in Clip and reach the integer casts.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        return;
    }
    // A pixel wide around the picture, so a line along its edge is whole.
    const double lo = -2.0;
    const double hi = std::max(picture.width, picture.height) + 2.0;
    double cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
    if (Clip(lo, hi, &cx0, &cy0, &cx1, &cy1)) {
        // One pixel a column (or a row, for a steep line), at each one's centre.
        const bool steep = std::fabs(cy1 - cy0) > std::fabs(cx1 - cx0);
        const double a0 = steep ? cy0 : cx0;
        const double a1 = steep ? cy1 : cx1;
        const double b0 = steep ? cx0 : cy0;
        const double b1 = steep ? cx1 : cy1;
        // Equal ends occur only for a single point, which then draws one pixel.
        const double slope = a1 != a0 ? (b1 - b0) / (a1 - a0) : 0.0;
        const auto first = static_cast<std::int32_t>(std::floor(std::min(a0, a1)));
        const auto last = static_cast<std::int32_t>(std::floor(std::max(a0, a1)));
        for (std::int32_t a = first; a <= last; ++a) {
            const auto b = static_cast<std::int32_t>(std::floor(b0 + (a + 0.5 - a0) * slope));
            FillRect(picture, steep ? b : a, steep ? a : b, 1, 1, kMeasure);
        }
    }
    for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
        // Tests the unclipped ends, so a cut line gets no false marker: one centred on a cut at -2
        // would still colour column 0. The test also bounds the casts.
        if (x > lo && x < hi && y > lo && y < hi) {
            FillRect(picture, static_cast<std::int32_t>(std::floor(x)) - 2, static_cast<std::int32_t>(std::floor(y)) - 2,
                     5, 5, kMeasure);
        }
    }
    const int scale = OverlayScale(picture);
    const double width = TextWidth(label, scale);
    // The inner max keeps the upper bound from falling below 2, which std::clamp requires, when
    // the label is wider than the picture. The label is drawn even if the whole line was clipped
    // away.
    const double labelX = std::clamp(x1 + 8.0, 2.0, std::max(2.0, picture.width - width - 2.0));
    const double labelY = std::clamp(y1 + 8.0, 2.0, std::max(2.0, picture.height - kGlyphHeight * scale - 2.0));
    DrawText(picture, label, static_cast<int>(labelX), static_cast<int>(labelY), scale, kMeasure);
}

}  // namespace zyp_display
