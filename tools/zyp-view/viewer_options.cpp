#include "viewer_options.h"

#include <algorithm>

#include "command_line.h"
#include "pipeline/display_pipeline.h"
#include "tool_error.h"
#include "viewer_state.h"

namespace zyp_view {
namespace {

using zyp_display::ExitCode;
using zyp_display::ToolError;

[[noreturn]] void Usage(const std::string& message)
{
    throw ToolError(ExitCode::Usage, message + " (see --help)");
}

}  // namespace

ViewerOptions ParseViewerOptions(const std::vector<std::string>& arguments)
{
    ViewerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        auto value = [&]() -> const std::string& { return zyp_display::OptionValue(arguments, &i); };
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--library") {
            options.library = value();
        } else if (arg == "--frame") {
            options.frame = static_cast<int>(zyp_display::ParseInteger(value(), arg, 1, 1000000));
        } else if (arg == "--size") {
            const std::vector<std::string> parts = zyp_display::Split(value(), 'x');
            if (parts.size() != 2) {
                Usage("--size wants WIDTHxHEIGHT, for example 800x600");
            }
            // The library shows nothing below 16 x 16 pixels.
            options.width = static_cast<std::int32_t>(zyp_display::ParseInteger(parts[0], arg, 64, 8192));
            options.height = static_cast<std::int32_t>(zyp_display::ParseInteger(parts[1], arg, 64, 8192));
        } else if (arg == "--cache-size") {
            // At least one slice is always held, whatever the budget.
            options.cacheBytes =
                static_cast<std::uint64_t>(zyp_display::ParseInteger(value(), arg, 0, 1 << 20)) << 20;
        } else if (arg == "--report") {
            options.report = true;
        } else {
            zyp_display::TakeInputs(arg, &options.inputs);
        }
    }
    if (!options.help && !options.version && options.inputs.empty() && options.frame != 0) {
        Usage("--frame needs a DICOM input file");
    }
    if (!options.help && !options.version && options.inputs.size() > 1 && options.frame != 0) {
        Usage("--frame applies to one input file");
    }
    return options;
}

std::string ViewerHelpText()
{
    std::string text = R"(Usage: zyp-view [options] [INPUT...]

Shows an image in a window the way an imaging host does: every displayed
pixel of the image comes from the ZYPDynamicOperations library, loaded as a
COM server (as zyp-display loads it).

INPUT is a DICOM file, a binary PGM (P5) or PPM (P6), a folder (searched
recursively) or a DICOMDIR; several may be given, and files or folders
dropped on the window replace them. Files are grouped into series (Series
Instance UID), each in slice order: by position along the slice normal, else
instance number, else file name; a multi-frame file is a series of its
frames. Files that are no image are skipped and counted. The first slice is
shown as soon as it is read; the rest is read meanwhile, with the progress on
the status lines and the terminal. Without INPUT a built-in synthetic 16-bit
CT-like phantom is shown.

Options:
  --size WxH        size of the image area in pixels (64..8192 each; default:
                    the image at its own size, shrunk to fit 85% of the
                    screen, each side at least 512 where the screen allows)
  --frame N         frame of a multi-frame DICOM file to start on (1 = first)
  --cache-size MB   decoded slices kept in memory, read ahead of the one shown
                    on a thread of their own (default 512: a 512 x 512 16-bit
                    series of 1,000 slices; one slice is kept whatever it says)
  --library PATH    load this library file instead of the registered one
  --report          print a line for every picture drawn: what was computed,
                    its time, and the zyp-display options that draw the same
                    image area
  --version         show the version
  -h, --help        show this text

Mouse:
  left drag         window: right/left widens/narrows, down/up raises/lowers
                    the centre (real units; 256 pixels change it by the width
                    the drag started from); in measure mode (m) it draws a
                    ruler instead, which stays on its image points
  wheel             on a series of several slices or a multi-frame file: the
                    previous (away from you) or next slice; on one image, and
                    with Ctrl always: zoom in/out by 1.25 about the cursor
  right or middle drag
                    pan

Keys:
)";
    for (const KeyBinding& binding : KeyBindings()) {
        if (binding.label == nullptr) {
            continue;
        }
        std::string label = binding.label;
        label.resize(std::max<std::size_t>(label.size() + 1, 18), ' ');
        // The meaning wrapped at words into lines of the text's width.
        std::string line = "  " + label;
        std::string word;
        const std::string meaning = std::string(binding.meaning) + " ";
        for (char c : meaning) {
            if (c != ' ') {
                word += c;
                continue;
            }
            if (line.size() + word.size() > 78 && line.find_first_not_of(' ') != std::string::npos &&
                line.size() > 20) {
                text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
                line = std::string(20, ' ');
            }
            line += word + " ";
            word.clear();
        }
        text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    text += R"(
The lines below the image show, under the mouse, the image column and row
(X, Y from the top-left pixel), the stored value and the real value with its
unit (HU for CT) or a colour pixel's RGB, and where the file gives Image
Position, Image Orientation and Pixel Spacing the patient coordinates in mm
(x to the patient's left, y to the back, z to the head); then the window
centre/width, zoom and interpolation, turn and flip, lens, frame, cine rate,
the ruler's length (mm by Pixel Spacing; "AT DETECTOR" when only Imager Pixel
Spacing gives it; else image pixels) and the time of the last picture. Lines
too long for the window wrap, then shrink, then are cut at a "...".

The turn and flips are said as their net effect in the terms of your own
keys: at most one turn and one flip, the flip that of the last flip key you
pressed (v or h), the turn counted in the direction of the last turn key you
pressed (r: L, counter-clockwise; t: R, clockwise), and whichever kind of key
you pressed last said last. So r r r v reads "TURN L 270 FLIP V", v t reads
"FLIP V TURN R 90"; h v, a half turn, reads "TURN 180".

The overlays (o) show the patient's name, ID, birth date and sex (top left);
the institution, study description and date (top right); the series number
and description, frame or slice n/N, slice location and thickness (bottom
left); window and zoom (bottom right); and on the four edges the patient
directions from Image Orientation (R/L, A/P, H/F), following every turn and
flip. Text from the file is shown with anything unprintable replaced and long
text cut with "...".

Cine (Space) loops through the frames at the file's Recommended Display
Frame Rate, else its Cine Rate, else 1000 / its Frame Time, else 10 a second;
, and . step through 1, 2, 3, 5, 8, 10, 12, 15, 20, 25, 30, 40, 50, 60.

What the library refuses to show (an image area below its 16 x 16 pixels,
say) is named on that line instead, and the viewer stays open.

Exit status: 0 done, 2 bad command line, 3 bad or unsupported input,
4 library not found or not loadable, 6 no window could be opened.
)";
    return text;
}

}  // namespace zyp_view
