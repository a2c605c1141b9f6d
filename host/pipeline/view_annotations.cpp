/*
 * Draws the corner texts, the edge letters and the ruler onto a finished picture, and works out
 * ruler lengths, patient coordinates and edge directions from the image's attributes.
 * DrawAnnotations first copies the settings and puts in the zoom factor and display size the
 * picture really has; the overlay and ruler steps rely on that copy, since both map places through
 * ImageToDisplay or DisplayToImage. Texts are gathered per corner, stripped of empty lines, passed
 * through SafeDisplayText and then painted. An attribute the image lacks drops its text or
 * letters, while the ruler's length falls back to another unit.
 */
#include "pipeline/view_annotations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "drawing/bitmap_font.h"
#include "reading/dicom_attributes.h"

namespace zyp_display {
namespace {

const unsigned char kText[3] = {235, 235, 235};
// DrawText also compares against this array's address to tell the shadow pass from the text pass.
const unsigned char kShadow[3] = {0, 0, 0};
const unsigned char kRulerColour[3] = {90, 255, 120};
const unsigned char kLetterColour[3] = {255, 220, 90};

// The format must take exactly one double; a result longer than 63 characters is cut.
std::string Format(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, v);
    return text;
}

// The text, then its shadow one pixel down and right beneath it, so it reads
// on bright and dark pixels alike.
void DrawText(Raster& area, const std::string& text, int x, int y, int scale, const unsigned char colour[3])
{
    // The shadow is painted first so that the text overwrites it where the two overlap; in the
    // other order the shadow would eat into the glyphs.
    for (const auto* paint : {kShadow, colour}) {
        const int offset = paint == kShadow ? 1 : 0;
        DrawLabel(text, x + offset, y + offset, scale,
                  [&](int px, int py) { FillRect(area, px, py, 1, 1, paint); });
    }
}

// "19700131" as "1970-01-31"; anything else as it is.
std::string Date(const std::string& text)
{
    // Only the form is tested, eight digits, not whether month and day exist. An empty date comes
    // back empty, so Lines drops it.
    if (text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
    }
    return text;
}

// "DOE^JANE^^DR" as "DOE, JANE DR".
std::string PersonName(const std::string& text)
{
    // Starting with one part keeps parts[0] valid for an empty name, which then gives an empty
    // string.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '^') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    std::string name = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // Empty components add no separator. The comma goes only before the second component, so
        // "DOE^^LEE" becomes "DOE LEE".
        if (!parts[i].empty()) {
            name += (i == 1 && !name.empty() ? ", " : " ") + parts[i];
        }
    }
    return name;
}

// Leaves out empty lines, so a missing attribute makes the corner shorter instead of leaving a
// gap.
std::vector<std::string> Lines(std::initializer_list<std::string> lines)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (!line.empty()) {
            kept.push_back(line);
        }
    }
    return kept;
}

void DrawOverlays(Raster& area, const SourceImage& image, const PipelineSettings& settings,
                  const PipelineReport& report, const AnnotationSettings& annotations)
{
    // Twice the font's size on a large picture.
    const int scale = area.width >= 900 && area.height >= 600 ? 2 : 1;
    const int margin = 6;
    // Three font rows of space between lines, scaled with the glyphs.
    const int pitch = (kGlyphHeight + 3) * scale;
    // A corner's text takes at most half the width, cut with a mark.
    const auto most = static_cast<std::size_t>(std::max(4, (area.width / 2 - margin) / (kGlyphAdvance * scale)));
    // Applied to a whole joined line, so prefixes such as "ID " count towards the limit. At least
    // 4 characters are allowed, however narrow the area is.
    const auto safe = [&](const std::string& text) { return SafeDisplayText(text, most); };

    // Stands in when the image has no attributes, so the code below needs no null tests. It must
    // live as long as the reference a.
    const DicomAttributes none;
    const DicomAttributes& a = image.attributes ? *image.attributes : none;
    std::string birth = a.patientBirthDate.empty() ? "" : "BORN " + Date(a.patientBirthDate);
    if (!a.patientSex.empty()) {
        birth += (birth.empty() ? "" : "  ") + std::string("SEX ") + a.patientSex;
    }
    std::string series;
    if (a.seriesNumber) {
        series = "SERIES " + std::to_string(*a.seriesNumber);
    }
    if (!a.seriesDescription.empty()) {
        series += (series.empty() ? "" : ": ") + a.seriesDescription;
    }
    // A series count takes precedence over the file's own frames. A series of one slice still
    // shows its position, as "SLICE 1/1", but a file with a single frame shows none.
    const bool slices = annotations.sliceCount > 0;
    const std::int32_t n = slices ? annotations.slice : image.frame;
    const std::int32_t count = slices ? annotations.sliceCount : image.frameCount;
    const std::string position = count > 1 || slices ? std::string(slices ? "SLICE " : "FRAME ") + std::to_string(n) +
                                                           "/" + std::to_string(count)
                                                     : "";
    std::string location = a.sliceLocation ? Format("LOC %.2f MM", *a.sliceLocation) : "";
    if (a.sliceThickness) {
        location += (location.empty() ? "" : "  ") + Format("THICK %.2f MM", *a.sliceThickness);
    }
    char zoom[32];
    std::snprintf(zoom, sizeof(zoom), "ZOOM %.3g", report.factor);
    char window[64];
    std::snprintf(window, sizeof(window), "C %.4g W %.4g", report.windowCenter, report.windowWidth);

    // The order is top left, top right, bottom left, bottom right; the loop below derives the side
    // from the index. INV reports only the inversion asked for in the settings.
    const std::vector<std::string> corners[4] = {
        Lines({PersonName(a.patientName), a.patientId.empty() ? "" : "ID " + a.patientId, birth}),
        Lines({a.institutionName, a.studyDescription, Date(a.studyDate)}),
        Lines({series, position, location}),
        Lines({std::string(window) + (settings.invert ? " INV" : ""), zoom}),
    };
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner == 1 || corner == 3;
        const bool bottom = corner >= 2;
        const auto& lines = corners[corner];
        // The last line's gap of 3 * scale is given back, so its glyphs end exactly one margin
        // above the bottom edge.
        int y = bottom ? area.height - margin - static_cast<int>(lines.size()) * pitch + 3 * scale : margin;
        for (const std::string& line : lines) {
            const std::string text = safe(line);
            // Measured on the text already cut, otherwise a shortened line would not end at the
            // right margin.
            const int x = right ? area.width - margin - TextWidth(text, scale) : margin;
            DrawText(area, text, x, y, scale, kText);
            y += pitch;
        }
    }

    // The letters come as left, top, right, bottom; each is centred along its edge.
    const std::array<std::string, 4> letters = EdgeLetters(image, settings);
    const int glyph = kGlyphHeight * scale;
    const int middleX = area.width / 2;
    const int middleY = area.height / 2;
    DrawText(area, letters[0], margin, middleY - glyph / 2, scale, kLetterColour);
    DrawText(area, letters[1], middleX - TextWidth(letters[1], scale) / 2, margin, scale, kLetterColour);
    DrawText(area, letters[2], area.width - margin - TextWidth(letters[2], scale), middleY - glyph / 2, scale,
             kLetterColour);
    DrawText(area, letters[3], middleX - TextWidth(letters[3], scale) / 2, area.height - margin - glyph, scale,
             kLetterColour);
}

void DrawRuler(Raster& area, const SourceImage& image, const PipelineSettings& settings, const Ruler& ruler)
{
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    ImageToDisplay(settings, image.width, image.height, ruler.x0, ruler.y0, &x0, &y0);
    ImageToDisplay(settings, image.width, image.height, ruler.x1, ruler.y1, &x1, &y1);
    // Ends far off the picture are brought in along the line only as far as
    // the steps go; a line that long is clipped pixel by pixel.
    const double steps = std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
    // Bounds the step count and, below, the coordinates before they are cast, because casting a
    // double outside the integer's range is undefined. A 512 x 512 area gives 4096.
    const double limit = 4.0 * (area.width + area.height);
    const int count = static_cast<int>(std::min(steps, limit));
    for (int i = 0; i <= count; ++i) {
        // Both ends at the same display point give count 0; t is then 0 and a single pixel is
        // drawn, with no division by zero.
        const double t = count == 0 ? 0.0 : static_cast<double>(i) / count;
        const double x = x0 + (x1 - x0) * t;
        const double y = y0 + (y1 - y0) * t;
        if (std::fabs(x) < limit && std::fabs(y) < limit) {
            // floor, not truncation: x = -0.5 must become -1, outside the picture, and not land on
            // column 0.
            FillRect(area, static_cast<std::int32_t>(std::floor(x)), static_cast<std::int32_t>(std::floor(y)), 1, 1,
                     kRulerColour);
        }
    }
    // Each end gets a 5 x 5 square centred on its pixel.
    for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
        if (std::fabs(x) < limit && std::fabs(y) < limit) {
            FillRect(area, static_cast<std::int32_t>(std::floor(x)) - 2, static_cast<std::int32_t>(std::floor(y)) - 2,
                     5, 5, kRulerColour);
        }
    }
    // The length beside the end, kept on the picture.
    const std::string text = RulerLength(image, ruler);
    const int scale = area.width >= 900 && area.height >= 600 ? 2 : 1;
    const int width = TextWidth(text, scale);
    // The inner max keeps the upper bound from falling below 2, which std::clamp requires, when
    // the text is wider than the area. With width 512 and a text of 60 pixels, an end at x = 500
    // wants 508 and gets 450.
    const double labelX = std::clamp(x1 + 8.0, 2.0, std::max(2.0, area.width - width - 2.0));
    const double labelY = std::clamp(y1 + 8.0, 2.0, std::max(2.0, area.height - kGlyphHeight * scale - 2.0));
    DrawText(area, text, static_cast<int>(labelX), static_cast<int>(labelY), scale, kRulerColour);
}

}  // namespace

// Works on image coordinates alone, so zoom, pan and orientation do not change the length.
std::string RulerLength(const SourceImage& image, const Ruler& ruler)
{
    const double dx = ruler.x1 - ruler.x0;
    const double dy = ruler.y1 - ruler.y0;
    const DicomAttributes* a = image.attributes.get();
    // Spacing between rows (along y), then between columns (along x).
    const auto spaced = [&](const std::array<double, 2>& spacing) {
        // Each axis is scaled before the hypotenuse is taken, since the spacings may differ: dx
        // 40, dy 48 with spacing {0.5, 0.25} gives 10 and 24, so 26.0 mm.
        return std::hypot(dx * spacing[1], dy * spacing[0]);
    };
    if (a != nullptr && a->pixelSpacing) {
        return Format("%.1f MM", spaced(*a->pixelSpacing));
    }
    if (a != nullptr && a->imagerPixelSpacing) {
        return Format("%.1f MM AT DETECTOR", spaced(*a->imagerPixelSpacing));
    }
    return Format("%.1f PX", std::hypot(dx, dy));
}

// On false the point is left untouched. Column and row are not checked against the image size;
// values outside it extrapolate the plane. With position (-100, -50, 20), cosines (1, 0, 0, 0, 1,
// 0) and spacing {0.5, 0.25}, column 8 and row 4 give (-98, -48, 20).
bool PatientPoint(const SourceImage& image, std::int32_t column, std::int32_t row, std::array<double, 3>* point)
{
    const DicomAttributes* a = image.attributes.get();
    // Imager Pixel Spacing is no substitute here, unlike in RulerLength.
    if (a == nullptr || !a->imagePosition || !a->imageOrientation || !a->pixelSpacing) {
        return false;
    }
    const auto& position = *a->imagePosition;
    const auto& cosines = *a->imageOrientation;
    const auto& spacing = *a->pixelSpacing;
    // The position is the centre of the first pixel; columns go along the
    // row direction by the column spacing, rows along the column direction.
    for (int k = 0; k < 3; ++k) {
        (*point)[k] = position[k] + column * spacing[1] * cosines[k] + row * spacing[0] * cosines[3 + k];
    }
    return true;
}

// Settings must carry the display size and factor, as DisplayToImage needs them; DrawAnnotations
// fills them in.
std::array<std::string, 4> EdgeLetters(const SourceImage& image, const PipelineSettings& settings)
{
    const DicomAttributes* a = image.attributes.get();
    if (a == nullptr || !a->imageOrientation) {
        return {};
    }
    const auto& cosines = *a->imageOrientation;
    // A display step right and a step down, as image steps: the pipeline's
    // geometry between nearby points.
    const double cx = settings.displayWidth / 2.0;
    const double cy = settings.displayHeight / 2.0;
    double ox = 0.0, oy = 0.0, rx = 0.0, ry = 0.0, dx = 0.0, dy = 0.0;
    // Only differences from this first point are used, so pan and centring cancel out and just
    // turn, flips and zoom remain.
    DisplayToImage(settings, image.width, image.height, cx, cy, &ox, &oy);
    DisplayToImage(settings, image.width, image.height, cx + 1.0, cy, &rx, &ry);
    DisplayToImage(settings, image.width, image.height, cx, cy + 1.0, &dx, &dy);
    // Unequal spacings turn an oblique direction; equal ones (or none given) do not.
    const std::array<double, 2> spacing = a->pixelSpacing ? *a->pixelSpacing : std::array<double, 2>{1.0, 1.0};
    // Turns an image step of u columns and v rows into a patient direction; the first three
    // cosines go with columns, the last three with rows.
    const auto patient = [&](double u, double v) {
        std::array<double, 3> p{};
        for (int k = 0; k < 3; ++k) {
            p[k] = u * spacing[1] * cosines[k] + v * spacing[0] * cosines[3 + k];
        }
        return p;
    };
    const auto letters = [](std::array<double, 3> p) {
        const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        std::string text;
        // Written as a negation so that a NaN length also gives no letters, as a zero one does.
        if (!(length > 0.0)) {
            return text;
        }
        const char positive[3] = {'L', 'P', 'H'};
        const char negative[3] = {'R', 'A', 'F'};
        int order[3] = {0, 1, 2};
        // Stable, so equally strong axes keep the order x, y, z.
        std::stable_sort(order, order + 3, [&](int i, int j) { return std::fabs(p[i]) > std::fabs(p[j]); });
        for (int i : order) {
            // Dividing by the length removes the zoom from the result. (0.8, -0.6, 0) gives "LA";
            // (0.98, 0.2, 0) gives only "L", its second share being about 0.2.
            const double share = p[i] / length;
            if (text.empty() || std::fabs(share) >= 0.25) {
                text += share > 0 ? positive[i] : negative[i];
            }
        }
        return text;
    };
    const auto right = patient(rx - ox, ry - oy);
    const auto down = patient(dx - ox, dy - oy);
    const auto opposite = [](std::array<double, 3> p) { return std::array<double, 3>{-p[0], -p[1], -p[2]}; };
    // Left and top are the reverse of right and down, so opposite edges carry opposite letters.
    return {letters(opposite(right)), letters(opposite(down)), letters(right), letters(down)};
}

void DrawAnnotations(Raster& area, const SourceImage& image, const PipelineSettings& settings,
                     const PipelineReport& report, const AnnotationSettings& annotations)
{
    // The geometry of the picture as it was made: zyp-display may have left
    // the factor and the display to the pipeline.
    PipelineSettings shown = settings;
    // Turn, flips and pan stay as in the caller's settings. The area must be the pipeline's whole
    // output, because its size is taken as the display's.
    shown.factorGiven = shown.displayGiven = true;
    shown.factor = report.factor;
    shown.displayWidth = area.width;
    shown.displayHeight = area.height;
    if (annotations.overlays) {
        DrawOverlays(area, image, shown, report, annotations);
    }
    // Drawn last, so the ruler lies over the overlay texts where they meet.
    if (annotations.ruler.shown) {
        DrawRuler(area, image, shown, annotations.ruler);
    }
}

}  // namespace zyp_display
