// zyp-display: a small host program that prepares display images through the
// library exactly as an imaging application would.
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "pipeline/contact_sheet.h"
#include "pipeline/display_pipeline.h"
#include "pipeline/view_annotations.h"
#include "reading/image_file.h"
#include "library_host/library_host.h"
#include "options.h"
#include "reading/phantom.h"
#include "drawing/png_writer.h"
#include "series/series_scan.h"
#include "tool_error.h"

using namespace zyp_display;

namespace {

// The slice of a series as zyp-view lists and orders them; *picked says which.
SourceImage ReadSeriesSlice(const std::vector<std::string>& inputs, int seriesGiven, int sliceGiven,
                            std::string* picked)
{
    // Both numbers count from 1, and 0 means not given and picks the first. A number past the end
    // is refused, not clamped: --series 3 on an input of two series throws BadInput.
    SeriesScan scan(inputs);
    scan.Finish();
    const std::vector<Series>& list = scan.series();
    if (list.empty()) {
        throw ToolError(ExitCode::BadInput, "no image in the input (" + scan.Summary() + ")" +
                                                (scan.problems().empty() ? "" : ": " + scan.problems().front()));
    }
    const int seriesNumber = seriesGiven == 0 ? 1 : seriesGiven;
    if (seriesNumber > static_cast<int>(list.size())) {
        throw ToolError(ExitCode::BadInput, "--series " + std::to_string(seriesNumber) + ": the input has " +
                                                std::to_string(list.size()) + " series");
    }
    const Series& series = list[static_cast<std::size_t>(seriesNumber - 1)];
    const int sliceNumber = sliceGiven == 0 ? 1 : sliceGiven;
    if (sliceNumber > static_cast<int>(series.slices.size())) {
        throw ToolError(ExitCode::BadInput, "--slice " + std::to_string(sliceNumber) + ": series " +
                                                std::to_string(seriesNumber) + " has " +
                                                std::to_string(series.slices.size()) + " slices");
    }
    // key is a reference into list, which has to stay in place until the frame is read.
    const SliceKey& key = series.slices[static_cast<std::size_t>(sliceNumber - 1)].key;
    *picked = ", series " + std::to_string(seriesNumber) + " of " + std::to_string(list.size()) + " [" +
              series.Label() + "], slice " + std::to_string(sliceNumber) + " of " +
              std::to_string(series.slices.size()) + " (" + scan.Summary() + ")";
    return ImageFile(key.path).Frame(key.frame);
}

int Run(const std::vector<std::string>& arguments)
{
    // Refusals travel as exceptions to main, so each path that returns from here returns 0.
    const Options options = ParseOptions(arguments);
    if (options.help) {
        std::cout << HelpText();
        return 0;
    }
    if (options.version) {
        std::cout << "zyp-display " ZYP_VERSION "\n";
        return 0;
    }
    if (options.inputs.empty() && options.frame != 0) {
        throw ToolError(ExitCode::Usage, "--frame needs a DICOM input file (see --help)");
    }
    std::string picked;
    SourceImage image;
    if (options.inputs.empty()) {
        image = MakePhantom();
    } else if (IsOneImageFile(options.inputs) && options.series == 0 && options.slice == 0) {
        // --series or --slice sends even a single file to the scan below, which is how slice N of
        // a multi-frame file is picked.
        image = ReadImageFile(options.inputs.front(), options.frame);
    } else {
        // ParseOptions has already refused --frame together with --series or --slice, so a frame
        // here means the inputs are not one image file.
        if (options.frame != 0) {
            throw ToolError(ExitCode::Usage, "--frame applies to one input file; give --series and --slice");
        }
        image = ReadSeriesSlice(options.inputs, options.series, options.slice, &picked);
    }

    Raster result;
    PipelineReport report;
    {
        // The enclosing block ends the component's life before the file is written: its interfaces
        // are released and its hold on the library is dropped, while result and report live on
        // outside.
        const Component component = CreateComponent(image.format, options.library);
        if (options.sheet) {
            result = BuildContactSheet(component, image, options.pipeline,
                                       "ZYP-DISPLAY: " + image.description + ", " + FormatName(image.format) +
                                           " CLASS");
        } else {
            result = RunPipeline(component, image, options.pipeline, &report);
            if (options.annotations.overlays || options.annotations.ruler.shown) {
                // The viewer's picture is RGB; so is this one with annotations.
                Raster colour(result.width, result.height, 3);
                PasteRaster(colour, result, 0, 0);
                result = std::move(colour);
                // Must follow RunPipeline, which fills the report that is handed on here.
                DrawAnnotations(result, image, options.pipeline, report, options.annotations);
            }
        }
    }
    // Written once the picture is complete, so a refusal in an earlier step never touches the
    // output path.
    WritePng(options.output, result);
    std::cout << "zyp-display: " << image.description << " (" << FormatName(image.format) << " class)";
    // A sheet leaves report at its defaults, so window and factor are printed for a single picture
    // only.
    if (!options.sheet) {
        std::cout << ", window " << report.window << ", factor " << report.factor;
        if (report.zoomedUp) {
            std::cout << " (zoomed up to the library's " << kMinLibrarySide << " x " << kMinLibrarySide
                      << " minimum)";
        }
    }
    // picked is empty for the phantom and for a file read directly; otherwise it begins with its
    // own comma and space.
    std::cout << picked << " -> " << options.output << " (" << result.width << "x" << result.height << ")\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The order of the handlers matters: std::bad_alloc derives from std::exception and would be
    // taken by the last handler if that came first. A ToolError carries its own exit status; the
    // other two give 1.
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ToolError& error) {
        std::cerr << "zyp-display: " << error.what() << "\n";
        return static_cast<int>(error.code());
    } catch (const std::bad_alloc&) {
        std::cerr << "zyp-display: out of memory\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "zyp-display: " << error.what() << "\n";
        return 1;
    }
}
