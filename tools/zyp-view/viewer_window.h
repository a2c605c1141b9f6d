// The platform window of zyp-view: opens a window with the session's image
// area and overlay line, turns the platform's input into InputEvent for the
// state, and draws what the session renders. One file per platform
// (viewer_window_<platform>.cpp), chosen by the build.
#pragma once

#include "view_session.h"
#include "viewer_options.h"
#include "viewer_state.h"

namespace zyp_view {

// Runs until the quit key or the window is closed; returns the exit status.
// Throws zyp_display::ToolError (OutputFailed) when no window can be opened.
int RunViewerWindow(ViewSession& session, ViewerState& state, const ViewerOptions& options);

// The size of the screen's work area (without task bars), 0 x 0 when the
// platform cannot say.
void ScreenWorkArea(std::int32_t* width, std::int32_t* height);

// Saves the image area as shown and prints the file's name (the s key).
void SaveAndSay(ViewSession& session);

// What a window prints for each picture with --report: a running number, the
// image area's top-left corner on the screen, and the session's report.
void PrintReport(long picture, int screenX, int screenY, const ViewSession& session);

}  // namespace zyp_view
