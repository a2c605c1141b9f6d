/*
 * Turns the command line into one Options value in a single pass, then checks what can be judged
 * only once the whole line is known. The branches of the loop check the shape and range of their
 * own values; the checks after it deal with combinations such as --lens-factor without --lens, so
 * those hold whatever the order of the options. Image settings go straight into the
 * PipelineSettings inside Options, which the pipeline takes later. Bad input leaves through Usage.
 */
#include "options.h"

#include <cmath>

#include "command_line.h"

namespace zyp_display {
namespace {

double PositiveFactor(const std::string& text, const std::string& option)
{
    const double value = ParseDouble(text, option);
    // Written as a negated comparison so that NaN fails as well: NaN > 0.0 is false, while a test
    // for value <= 0.0 would let it through.
    if (!(value > 0.0) || value > 1000.0) {
        Usage(option + ": the factor must be above 0 and at most 1000");
    }
    return value;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    PipelineSettings& p = options.pipeline;
    // windowSeen and zoomSeen are each shared by two options, so repeating one is refused too:
    // --zoom 2 --zoom 3 fails like --zoom 2 --bicubic 3. Options without such a flag overwrite:
    // after --rotate 90 --rotate 270 the angle is 270.
    bool windowSeen = false;
    bool zoomSeen = false;
    bool lensFactorSeen = false;
    // Options that --sheet does not take, as typed and in order. They are collected because
    // --sheet may come later: --zoom 2 --sheet and --sheet --zoom 2 are both refused, naming
    // --zoom. A new option that a sheet cannot honour has to be added here; the window options
    // stay out because a sheet uses them.
    std::vector<std::string> sheetConflicts;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Gets &i so that the loop can be moved past the value. arg is bound to its element
        // beforehand and still names the option in messages afterwards.
        auto value = [&]() -> const std::string& { return OptionValue(arguments, &i); };
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "-o" || arg == "--output") {
            options.output = value();
            if (options.output.empty()) {
                Usage(arg + ": empty file name");
            }
        } else if (arg == "--library") {
            options.library = value();
        } else if (arg == "--frame") {
            // The range starts at 1 because 0 in frame, series and slice stands for not given.
            options.frame = static_cast<int>(ParseInteger(value(), arg, 1, 1000000));
        } else if (arg == "--series") {
            options.series = static_cast<int>(ParseInteger(value(), arg, 1, 1000000));
        } else if (arg == "--slice") {
            options.slice = static_cast<int>(ParseInteger(value(), arg, 1, 10000000));
        } else if (arg == "--sheet") {
            options.sheet = true;
        } else if (arg == "--window") {
            if (windowSeen) {
                Usage("give only one of --window and --auto-window");
            }
            windowSeen = true;
            const std::vector<std::string> parts = Split(value(), ',');
            if (parts.size() != 2) {
                Usage("--window wants CENTER,WIDTH");
            }
            // Only the number of parts is checked in this branch, not the sign of the width;
            // RunPipeline is declared to throw Usage for settings that cannot give a picture.
            p.window = PipelineSettings::Window::Given;
            p.windowCenter = ParseDouble(parts[0], arg);
            p.windowWidth = ParseDouble(parts[1], arg);
        } else if (arg == "--auto-window") {
            if (windowSeen) {
                Usage("give only one of --window and --auto-window");
            }
            windowSeen = true;
            p.window = PipelineSettings::Window::Auto;
        } else if (arg == "--zoom" || arg == "--bicubic") {
            if (zoomSeen) {
                Usage("give only one of --zoom and --bicubic");
            }
            zoomSeen = true;
            p.bicubic = arg == "--bicubic";
            // A typed factor of 1 equals the default, so this flag is what records the request;
            // small images are zoomed up only when no zoom or display is given.
            p.factorGiven = true;
            p.factor = PositiveFactor(value(), arg);
            sheetConflicts.push_back(arg);
        } else if (arg == "--display") {
            const std::vector<std::string> parts = Split(value(), 'x');
            if (parts.size() != 2) {
                Usage("--display wants WIDTHxHEIGHT, for example 800x600");
            }
            p.displayGiven = true;
            // Each side is held to 1..kMaxDisplaySide before the cast, so the narrowing to 32 bits
            // loses nothing.
            p.displayWidth = static_cast<std::int32_t>(ParseInteger(parts[0], arg, 1, kMaxDisplaySide));
            p.displayHeight = static_cast<std::int32_t>(ParseInteger(parts[1], arg, 1, kMaxDisplaySide));
            sheetConflicts.push_back(arg);
        } else if (arg == "--rotate") {
            const std::string& angle = value();
            if (angle != "90" && angle != "270") {
                Usage("--rotate takes 90 or 270");
            }
            p.rotate = angle == "90" ? 90 : 270;
            sheetConflicts.push_back(arg);
        } else if (arg == "--flip") {
            const std::string& axes = value();
            if (axes != "v" && axes != "h" && axes != "vh") {
                Usage("--flip takes v (top to bottom), h (left to right) or vh (both)");
            }
            // Each axis is on unless the value names only the other one: v gives true and false, h
            // gives false and true, vh gives true twice. This relies on the check above having let
            // through just these three spellings.
            p.flipVertical = axes != "h";
            p.flipHorizontal = axes != "v";
            sheetConflicts.push_back(arg);
        } else if (arg == "--pan") {
            const std::vector<std::string> parts = Split(value(), ',');
            if (parts.size() != 2) {
                Usage("--pan wants X,Y");
            }
            // Both signs are allowed, as a negative offset moves the picture left or up.
            constexpr long kLimit = 65536;
            p.panX = static_cast<std::int32_t>(ParseInteger(parts[0], arg, -kLimit, kLimit));
            p.panY = static_cast<std::int32_t>(ParseInteger(parts[1], arg, -kLimit, kLimit));
            sheetConflicts.push_back(arg);
        } else if (arg == "--lens") {
            const std::vector<std::string> parts = Split(value(), ',');
            if (parts.size() != 4) {
                Usage("--lens wants X0,Y0,X1,Y1");
            }
            // Corners may be negative or lie beyond the image, whose size is not known while
            // options are parsed.
            constexpr long kLimit = 65536;
            p.lens = true;
            p.lensLeft = static_cast<std::int32_t>(ParseInteger(parts[0], arg, -kLimit, kLimit));
            p.lensTop = static_cast<std::int32_t>(ParseInteger(parts[1], arg, -kLimit, kLimit));
            p.lensRight = static_cast<std::int32_t>(ParseInteger(parts[2], arg, -kLimit, kLimit));
            p.lensBottom = static_cast<std::int32_t>(ParseInteger(parts[3], arg, -kLimit, kLimit));
            // Right and bottom are exclusive, so equal corners would enclose no pixel: 10,10,11,11
            // covers exactly one, and 10,10,10,11 is refused.
            if (p.lensRight <= p.lensLeft || p.lensBottom <= p.lensTop) {
                Usage("--lens: X1 must be above X0 and Y1 above Y0");
            }
            sheetConflicts.push_back(arg);
        } else if (arg == "--invert") {
            p.invert = true;
            sheetConflicts.push_back(arg);
        } else if (arg == "--overlays") {
            options.annotations.overlays = true;
            sheetConflicts.push_back(arg);
        } else if (arg == "--ruler") {
            const std::vector<std::string> parts = Split(value(), ',');
            if (parts.size() != 4) {
                Usage("--ruler wants X0,Y0,X1,Y1");
            }
            Ruler& ruler = options.annotations.ruler;
            ruler.shown = true;
            // Lists the fields in the order the values are typed, so one loop parses and checks
            // all four. The ends are doubles and may fall inside a pixel.
            double* ends[4] = {&ruler.x0, &ruler.y0, &ruler.x1, &ruler.y1};
            for (int k = 0; k < 4; ++k) {
                *ends[k] = ParseDouble(parts[k], arg);
                if (std::fabs(*ends[k]) > 1e6) {
                    Usage("--ruler: the ends must lie within 1000000 pixels of the image");
                }
            }
            sheetConflicts.push_back(arg);
        } else if (arg == "--lens-factor") {
            lensFactorSeen = true;
            p.lensFactor = PositiveFactor(value(), arg);
        } else {
            // Whatever matched no option above lands here, a mistyped option included.
            TakeInputs(arg, &options.inputs);
        }
    }
    // Returns ahead of the checks below, so --help works without -o. A malformed value elsewhere
    // on the line has still thrown inside the loop by now.
    if (options.help || options.version) {
        return options;
    }
    if (options.frame != 0 && (options.series != 0 || options.slice != 0)) {
        Usage("give --frame for one file, or --series and --slice; not both");
    }
    if (options.inputs.empty() && (options.series != 0 || options.slice != 0)) {
        Usage("--series and --slice need input files or folders");
    }
    // lensFactor has a default of its own, so its value cannot tell whether the option was given;
    // the flag can.
    if (lensFactorSeen && !p.lens) {
        Usage("--lens-factor needs --lens");
    }
    // --lens-factor needs no entry in the list: without --lens it was refused just above, and
    // --lens is itself listed.
    if (options.sheet && !sheetConflicts.empty()) {
        Usage("--sheet applies every operation itself; it does not take " + sheetConflicts.front());
    }
    // A sheet needs a file name as well. An explicitly empty name was refused in the loop with its
    // own message.
    if (options.output.empty()) {
        Usage("no output file: give -o FILE.png");
    }
    return options;
}

// The text is fixed, so a change to a default or limit has to be repeated in it by hand: the lens
// default of 2 restates PipelineSettings::lensFactor and 16 x 16 restates kMinLibrarySide. In this
// raw literal a closing parenthesis directly followed by a double quote ends the string, so the
// text must not contain that pair.
const char* HelpText()
{
    return R"(Usage: zyp-display [options] [INPUT...]

Shows an image the way a host imaging application does: every step is a call
into the ZYPDynamicOperations library, loaded as a COM server.

INPUT is a DICOM file, a binary PGM (P5, 8 or 16 bits) or a binary PPM (P6).
Several inputs, a folder (searched recursively) or a DICOMDIR are read into
series as zyp-view reads them: by Series Instance UID, each in slice order
(position along the slice normal, else instance number, else file name), a
multi-frame file a series of its frames; files that are no image are skipped
and counted; --series and --slice pick the image. Without INPUT a built-in synthetic 16-bit CT-like phantom is used. DICOM:
  monochrome of 8 or 16 bits, signed or unsigned, with rescale and windows;
  1-bit (shown as 0 and 255) and 32-bit (brought to 16 bits, the rescale
  adjusted so real values and windows keep their meaning); RGB of 8 or 16 bits
  per channel (16 brought to 8); YBR_FULL and YBR_FULL_422 (converted to RGB);
  palette colour; uncompressed, deflated, RLE, JPEG, JPEG-LS or JPEG 2000
  (YBR_RCT and YBR_ICT too). A multi-frame file shows its first frame unless
  --frame says another; the output line names the frame shown.
An image with a side below the library's 16 x 16 minimum is zoomed up until
its shorter side reaches 16 unless --zoom or --display is given.

Pipeline: window level, zoom or bicubic zoom into the display, magnifier lens,
rotate, flip; the result is written as PNG.

Options:
  -o, --output FILE        PNG file to write (required)
  --window C,W             window centre and width in real (rescaled) units;
                           default: the file's first window, else --auto-window
  --auto-window            window from the image's smallest and largest sample
  --zoom F                 bilinear zoom by F (default 1, or fit to --display)
  --bicubic F              bicubic zoom by F instead
  --display WxH            display size in pixels (default: the zoomed image)
  --rotate 90|270          quarter turn counter-clockwise (90) or clockwise (270)
  --flip v|h|vh            mirror top to bottom (v), left to right (h) or both
  --pan X,Y                move the picture X pixels right and Y down from
                           the display's centre (after rotate and flip)
  --lens X0,Y0,X1,Y1       magnifier lens over image pixels X0..X1-1, Y0..Y1-1
                           (top-left origin)
  --lens-factor F          lens magnification (default 2)
  --invert                 invert the displayed grey values (on top of
                           MONOCHROME1's own inversion)
  --overlays               draw the viewer's overlays: patient, study, series
                           and slice text in the corners, window and zoom,
                           orientation letters on the edges
  --ruler X0,Y0,X1,Y1      draw a ruler between two image points (pixel
                           (c, r) covers c..c+1, r..r+1) with its length: mm
                           by Pixel Spacing, else by Imager Pixel Spacing
                           ("AT DETECTOR"), else pixels
  --frame N                frame of a multi-frame DICOM file (default 1)
  --series N               with several inputs, a folder or a DICOMDIR: the
                           N-th series of the list (default 1), in the order
                           zyp-view lists them
  --slice N                slice N of that series (default 1); of a single
                           multi-frame file, its frame N
  --sheet                  write a labelled contact sheet of every operation
                           instead (takes --window/--auto-window and --frame)
  --library PATH           load this library file instead of the one the
                           registry names for the class (InprocServer32)
  -h, --help               show this text
  --version                show the version

Exit status: 0 done, 2 bad command line, 3 bad or unsupported input,
4 library not found or not loadable, 5 an operation refused by the library,
6 output not written. No output file is left behind on failure.
)";
}

}  // namespace zyp_display
