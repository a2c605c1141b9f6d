/*
 * Builds a list of labelled settings, then runs the display pipeline once per entry and pastes
 * each result into a grid four tiles wide. The entries start from one base, the image fitted to a
 * square tile, and change only what they demonstrate. Tile placement and sheet size rest on the
 * same title and cell heights, so a change to the layout has to keep both in step.
 */
#include "pipeline/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "drawing/bitmap_font.h"

namespace zyp_display {
namespace {

constexpr int kTile = kSheetTile;
constexpr int kColumns = 4;
constexpr int kMargin = 10;
constexpr int kLabelScale = 2;
constexpr int kLabelHeight = kGlyphHeight * kLabelScale + 8;

const unsigned char kBackground[3] = {40, 40, 48};
const unsigned char kLabelColour[3] = {255, 220, 90};
const unsigned char kTitleColour[3] = {255, 255, 255};
const unsigned char kLensFrame[3] = {90, 200, 255};

struct Tile {
    std::string label;
    PipelineSettings settings;
};

// Default stream formatting drops trailing zeros and keeps six significant digits: 40.0 becomes
// "40".
std::string Short(double v)
{
    std::ostringstream text;
    text << v;
    return text.str();
}

void Label(Raster& sheet, const std::string& text, int x, int y, int scale, const unsigned char colour[3])
{
    DrawLabel(text, x, y, scale, [&](int px, int py) { FillRect(sheet, px, py, 1, 1, colour); });
}

// The one-pixel outline lies inside the given rectangle, so a caller that wants to leave an area
// uncovered passes one a pixel larger on each side.
void Frame(Raster& sheet, int x, int y, int width, int height, const unsigned char colour[3])
{
    FillRect(sheet, x, y, width, 1, colour);
    FillRect(sheet, x, y + height - 1, width, 1, colour);
    FillRect(sheet, x, y, 1, height, colour);
    FillRect(sheet, x + width - 1, y, 1, height, colour);
}

constexpr int kTitleHeight = kGlyphHeight * kLabelScale + 2 * kMargin;
constexpr int kCellHeight = kLabelHeight + kTile + kMargin;

}  // namespace

// The corner is the picture's, below its label: index 5 is column 1, row 1, so x = 10 + 266 = 276.
void ContactSheetTileOrigin(int index, int* x, int* y)
{
    *x = kMargin + (index % kColumns) * (kTile + kMargin);
    *y = kTitleHeight + (index / kColumns) * kCellHeight + kLabelHeight;
}

Raster BuildContactSheet(const Component& component, const SourceImage& image, const PipelineSettings& window,
                         const std::string& title)
{
    PipelineSettings base = window;
    base.displayGiven = true;
    base.displayWidth = kTile;
    base.displayHeight = kTile;
    // The smaller ratio keeps the whole image visible: 512 x 1024 gives min(0.5, 0.25) = 0.25, a
    // picture of 128 x 256.
    const double fit = std::min(static_cast<double>(kTile) / image.width, static_cast<double>(kTile) / image.height);
    base.factorGiven = true;
    base.factor = fit;

    std::vector<Tile> tiles;
    if (window.window == PipelineSettings::Window::Given) {
        tiles.push_back({"WINDOW " + Short(window.windowCenter) + "/" + Short(window.windowWidth), base});
    }
    for (const NamedWindow& named : image.windows) {
        Tile tile{named.name + " " + Short(named.center) + "/" + Short(named.width), base};
        tile.settings.window = PipelineSettings::Window::Given;
        tile.settings.windowCenter = named.center;
        tile.settings.windowWidth = named.width;
        tiles.push_back(tile);
    }
    {
        Tile tile{"AUTO WINDOW", base};
        tile.settings.window = PipelineSettings::Window::Auto;
        tiles.push_back(tile);
    }
    {
        Tile tile{"ZOOM 2X BILINEAR", base};
        // Twice the fitted size, not twice the image's pixels; the display stays one tile, so the
        // outer parts are cut off.
        tile.settings.factor = 2 * fit;
        tiles.push_back(tile);
        // The list already holds its own copy, so the tile can be relabelled and reused with the
        // doubled factor.
        tile.label = "BICUBIC 2X";
        tile.settings.bicubic = true;
        tiles.push_back(tile);
    }
    for (int angle : {90, 270}) {
        Tile tile{"ROTATE " + std::to_string(angle), base};
        tile.settings.rotate = angle;
        tiles.push_back(tile);
    }
    for (char flip : {'v', 'h'}) {
        Tile tile{flip == 'v' ? "FLIP VERTICAL" : "FLIP HORIZONTAL", base};
        tile.settings.flipVertical = flip == 'v';
        tile.settings.flipHorizontal = flip == 'h';
        tiles.push_back(tile);
    }
    {
        // A lens a third of the image wide, just right of the middle.
        Tile tile{"MAGNIFIER 2X", base};
        // Lens sides are in image pixels; the second bound keeps the lens at least 32 display
        // pixels wide, clear of the magnifier's 16 x 16 minimum. For 1024 x 300, fit is 0.25, so
        // 128 wins over 100.
        const std::int32_t side = std::max<std::int32_t>(std::min(image.width, image.height) / 3,
                                                         static_cast<std::int32_t>(std::ceil(32.0 / fit)));
        const std::int32_t cx = image.width / 2 + image.width / 16;
        const std::int32_t cy = image.height / 2;
        tile.settings.lens = true;
        tile.settings.lensLeft = cx - side / 2;
        tile.settings.lensTop = cy - side / 2;
        // Adding side after the halving keeps odd sizes exact: 85 runs from cx - 42 to cx + 43.
        tile.settings.lensRight = cx - side / 2 + side;
        tile.settings.lensBottom = cy - side / 2 + side;
        tile.settings.lensFactor = 2.0;
        tiles.push_back(tile);
    }

    // Rounds up so a part-filled last row gets its space: 9 tiles need (9 + 3) / 4 = 3 rows.
    const int rows = (static_cast<int>(tiles.size()) + kColumns - 1) / kColumns;
    Raster sheet(kMargin + kColumns * (kTile + kMargin), kTitleHeight + rows * kCellHeight, 3);
    FillRect(sheet, 0, 0, sheet.width, sheet.height, kBackground);
    Label(sheet, title, kMargin, kMargin, kLabelScale, kTitleColour);

    for (std::size_t i = 0; i < tiles.size(); ++i) {
        int x = 0;
        int y = 0;
        ContactSheetTileOrigin(static_cast<int>(i), &x, &y);
        PipelineReport report;
        // A refused operation throws out of here, so one failing tile means no sheet at all.
        const Raster picture = RunPipeline(component, image, tiles[i].settings, &report);
        std::string label = tiles[i].label;
        // Cuts a long window name before it reaches the next tile; the min keeps resize from
        // padding short labels with null characters.
        label.resize(std::min<std::size_t>(label.size(), (kTile + 1) / (kGlyphAdvance * kLabelScale)));
        Label(sheet, label, x, y - kLabelHeight + 2, kLabelScale, kLabelColour);
        PasteRaster(sheet, picture, x, y);
        if (report.lensShown) {
            // Drawn after the paste, which would otherwise cover it, and one pixel outside the
            // lens so no magnified pixel is hidden.
            Frame(sheet, x + report.lensX - 1, y + report.lensY - 1, report.lensWidth + 2, report.lensHeight + 2,
                  kLensFrame);
        }
    }
    return sheet;
}

}  // namespace zyp_display
