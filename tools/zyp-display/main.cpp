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
#include "tool_error.h"

using namespace zyp_display;

namespace {

int Run(const std::vector<std::string>& arguments)
{
    const Options options = ParseOptions(arguments);
    if (options.help) {
        std::cout << HelpText();
        return 0;
    }
    if (options.version) {
        std::cout << "zyp-display " ZYP_VERSION "\n";
        return 0;
    }
    if (options.input.empty() && options.frame != 0) {
        throw ToolError(ExitCode::Usage, "--frame needs a DICOM input file (see --help)");
    }
    const SourceImage image = options.input.empty() ? MakePhantom() : ReadImageFile(options.input, options.frame);

    Raster result;
    PipelineReport report;
    {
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
                DrawAnnotations(result, image, options.pipeline, report, options.annotations);
            }
        }
    }
    WritePng(options.output, result);
    std::cout << "zyp-display: " << image.description << " (" << FormatName(image.format) << " class)";
    if (!options.sheet) {
        std::cout << ", window " << report.window << ", factor " << report.factor;
        if (report.zoomedUp) {
            std::cout << " (zoomed up to the library's " << kMinLibrarySide << " x " << kMinLibrarySide
                      << " minimum)";
        }
    }
    std::cout << " -> " << options.output << " (" << result.width << "x" << result.height << ")\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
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
