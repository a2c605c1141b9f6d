// zyp-view: an interactive viewer on the library, the display host of
// zyp-display with a window, a mouse and keys.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "tool_error.h"
#include "view_session.h"
#include "viewer_options.h"
#include "viewer_state.h"
#include "viewer_window.h"

using namespace zyp_view;

namespace zyp_view {

// std::endl flushes, so the line reaches a pipe at once although the window stays open.
void PrintReport(long picture, int screenX, int screenY, const ViewSession& session)
{
    std::cout << "zyp-view: picture " << picture << " at " << screenX << "," << screenY << " " << session.Report()
              << std::endl;
}

void SaveAndSay(ViewSession& session)
{
    // An empty name means that nothing was written; the reason is then in the session's notice,
    // which the next Render puts on the status lines.
    const std::string name = session.SaveShown();
    if (!name.empty()) {
        std::cout << "zyp-view: saved " << name << std::endl;
    }
}

}  // namespace zyp_view

namespace {

int Run(const std::vector<std::string>& arguments)
{
    const ViewerOptions options = ParseViewerOptions(arguments);
    if (options.help) {
        std::cout << ViewerHelpText();
        return 0;
    }
    if (options.version) {
        std::cout << "zyp-view " ZYP_VERSION "\n";
        return 0;
    }
    // The first image is read here, before there is a window, so a bad input ends in the handlers
    // of main with a message and an exit code.
    ViewSession session(options);
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    ScreenWorkArea(&screenWidth, &screenHeight);
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The order matters: the canvas is derived from the image unless --size was given, the state
    // needs both sizes, and Attach then adds the series, the frame counts and the cine rate.
    session.InitialCanvas(screenWidth, screenHeight, &width, &height);
    ViewerState state(width, height, session.image().width, session.image().height);
    session.Attach(state);
    return RunViewerWindow(session, state, options);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const zyp_display::ToolError& error) {
        std::cerr << "zyp-view: " << error.what() << "\n";
        return static_cast<int>(error.code());
    } catch (const std::bad_alloc&) {
        std::cerr << "zyp-view: out of memory\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "zyp-view: " << error.what() << "\n";
        return 1;
    }
}
