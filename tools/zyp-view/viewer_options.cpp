/*
 * Turns the command-line words into a ViewerOptions and builds the help text. The parser walks the
 * words once, reading each option's value as it meets the option, and checks combinations only
 * after the last word, so the order of options and inputs does not matter. Bad usage leaves by
 * exception, so a returned ViewerOptions has passed the checks here. The help text takes its key
 * list from the KeyBindings table that also serves the keyboard lookup, so the two agree.
 */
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
    // The hint is added here, so callers pass only the bare complaint.
    throw ToolError(ExitCode::Usage, message + " (see --help)");
}

}  // namespace

ViewerOptions ParseViewerOptions(const std::vector<std::string>& arguments)
{
    ViewerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // OptionValue gets the address of the loop index so that it can move past the word it
        // takes. arg was bound before that, so it still names the option when it is passed on for
        // error messages.
        auto value = [&]() -> const std::string& { return zyp_display::OptionValue(arguments, &i); };
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--library") {
            options.library = value();
        } else if (arg == "--frame") {
            // The range starts at 1, which leaves 0 free to mean "not given" in the checks below.
            options.frame = static_cast<int>(zyp_display::ParseInteger(value(), arg, 1, 1000000));
        } else if (arg == "--size") {
            // "800x600" splits into "800" and "600"; "800" alone or "1x2x3" fails the count before
            // any number is parsed.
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
            // Words that match no option above end up here, inputs and misspelt options alike.
            zyp_display::TakeInputs(arg, &options.inputs);
        }
    }
    // Help and version requests skip both --frame checks, so "--help --frame 3" still shows the
    // help.
    if (!options.help && !options.version && options.inputs.empty() && options.frame != 0) {
        Usage("--frame needs a DICOM input file");
    }
    // This counts words on the command line, not files found: one folder passes, two files do not.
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
                    the image's size within 320x240 .. 1024x768)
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
                    the drag started from)
  wheel             on a series of several slices or a multi-frame file: the
                    previous (away from you) or next slice; on one image, and
                    with Ctrl always: zoom in/out by 1.25 about the cursor
  right or middle drag
                    pan

Keys:
)";
    for (const KeyBinding& binding : KeyBindings()) {
        // A row without a label is a second key for a line already printed, as '=' is for "+ or
        // =".
        if (binding.label == nullptr) {
            continue;
        }
        std::string label = binding.label;
        // Pads to 18 characters, which with the two leading spaces starts the meaning at column
        // 20, in line with the fixed text above. A label of 18 or more still gets one space after
        // it.
        label.resize(std::max<std::size_t>(label.size() + 1, 18), ' ');
        text += "  " + label + binding.meaning + "\n";
    }
    text += R"(
The line below the image shows the window centre/width, zoom and
interpolation, turn and flip, lens, frame and the time of the last picture.

What the library refuses to show (an image area below its 16 x 16 pixels,
say) is named on that line instead, and the viewer stays open.

Exit status: 0 done, 2 bad command line, 3 bad or unsupported input,
4 library not found or not loadable, 6 no window could be opened.
)";
    return text;
}

}  // namespace zyp_view
