// The Windows window of zyp-view, through the Win32 API: pictures are drawn
// with SetDIBitsToDevice from a top-down 32-bit bitmap, unscaled.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "files/file_names.h"
#include "tool_error.h"
#include "viewer_window.h"

namespace zyp_view {
namespace {

// One per window, a local of RunViewerWindow that WindowProcedure reaches through GWLP_USERDATA.
// The procedure feeds input to the state and adds Change bits here; the message loop acts on them
// and clears them.
struct WindowContext {
    ViewerState* state = nullptr;
    unsigned changes = kNothing;
    // A WM_MOUSELEAVE request is used up when it fires, so the flag drops then and the next move
    // asks again.
    bool tracking = false;  // asked for WM_MOUSELEAVE
    // The last picture as the bitmap is laid out: BGRX, rows top first.
    std::vector<unsigned char> bits;
    LONG width = 0, height = 0;
    std::vector<std::string> dropped;  // files and folders dropped, not yet opened
};

const char kClassName[] = "ZypViewWindow";
constexpr UINT_PTR kCineTimer = 1;

// Handles the keys that have a virtual-key code of their own here. For Key::None the procedure
// passes the message on, and the character TranslateMessage makes of the key is looked up in
// WM_CHAR.
Key KeyOfVirtualKey(WPARAM key)
{
    switch (key) {
    case VK_PRIOR: return Key::FramePrevious;
    case VK_NEXT: return Key::FrameNext;
    case VK_HOME: return Key::SliceFirst;
    case VK_END: return Key::SliceLast;
    case VK_BACK: return Key::Reset;
    case VK_TAB: return Key::SeriesList;
    case VK_DELETE: return Key::ClearRuler;
    case VK_LEFT: return Key::PanLeft;
    case VK_RIGHT: return Key::PanRight;
    // Up and down step through the slices; with Shift they pan.
    case VK_UP: return GetKeyState(VK_SHIFT) < 0 ? Key::PanUp : Key::FramePrevious;
    case VK_DOWN: return GetKeyState(VK_SHIFT) < 0 ? Key::PanDown : Key::FrameNext;
    case VK_ADD: return Key::ZoomIn;
    case VK_SUBTRACT: return Key::ZoomOut;
    default: return Key::None;  // typed keys come as WM_CHAR
    }
}

// Reads the paths out of a drop and frees it: the handle is dead after DragFinish, so every query
// has to come before that.
std::vector<std::string> DroppedPaths(HDROP drop)
{
    std::vector<std::string> paths;
    // The index 0xFFFFFFFF asks for the number of paths instead of a path.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call gives the length without the terminator. A path of 4
        // characters gets a buffer of 5, and the resize below cuts the terminator off again.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        // UTF-8, as every name in the host code; an unconvertible one is left out.
        if (std::optional<std::string> utf8 = zyp_display::Utf8FromWide(path)) {
            paths.push_back(std::move(*utf8));
        }
    }
    DragFinish(drop);
    return paths;
}

// The viewer tests cannot drop with xdotool: with ZYP_VIEW_TEST_DROP set to
// paths separated by '|', F9 posts the window the WM_DROPFILES a drop of
// those paths would, through the same handling.
void PostTestDrop(HWND window)
{
    // Wide, so a test can drop names outside the ANSI code page.
    wchar_t value[4096];
    const DWORD length = GetEnvironmentVariableW(L"ZYP_VIEW_TEST_DROP", value, 4096);
    // 0 means unset or empty. When the value does not fit, the call returns the size it needs,
    // which is at least the buffer's 4096, and the buffer is not to be used.
    if (length == 0 || length >= 4096) {
        return;
    }
    std::wstring list;
    const std::wstring all(value, length);
    std::size_t start = 0;
    // Empty parts are skipped: "a||b" gives a from 0 to 1, nothing at 2, b from 3 to 4, then start
    // is 5 and the loop ends. The min turns find's npos into the end of the text.
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find(L'|', start), all.size());
        if (end > start) {
            list += all.substr(start, end - start);
            list += L'\0';
        }
        start = end + 1;
    }
    // A drop list ends with an empty string, so a second terminator follows the last path: "a|b"
    // becomes a, 0, b, 0, 0.
    list += L'\0';
    const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives movable memory filled with zeros, so the DROPFILES fields not set below are 0. It
    // has to be locked to get a pointer for writing.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = memory != nullptr ? static_cast<DROPFILES*>(GlobalLock(memory)) : nullptr;
    if (drop == nullptr) {
        return;
    }
    // The offset from the start of the block to the path list, which is copied directly behind the
    // header; fWide marks the list as UTF-16.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(list.begin(), list.end(), reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)));
    GlobalUnlock(memory);
    // The window's handling frees it (DragFinish), as it does a real drop's.
    PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

// BeginPaint and EndPaint run even with no picture yet, because they mark the area as painted;
// without them Windows would keep sending WM_PAINT.
void Paint(HWND window, const WindowContext& context)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!context.bits.empty()) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = context.width;
        info.bmiHeader.biHeight = -context.height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(context.width), static_cast<DWORD>(context.height), 0, 0, 0,
                          static_cast<UINT>(context.height), context.bits.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(window, &paint);
}

// Runs from DispatchMessageA but also directly inside calls such as UpdateWindow, so it only
// records changes and repaints the kept bitmap; loading and rendering stay in the loop.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* context = reinterpret_cast<WindowContext*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // No context is set while CreateWindowExA runs and again during teardown; messages arriving
    // then get the default handling.
    if (context == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    InputEvent input;
    // Read as signed values, since a captured mouse left of or above the window has negative
    // coordinates. Resize and Wheel replace both below.
    input.x = GET_X_LPARAM(lParam);
    input.y = GET_Y_LPARAM(lParam);
    switch (message) {
    // Not passed on, because the default handling would destroy the window at once; the loop
    // leaves on kQuit and destroys it itself.
    case WM_CLOSE: context->changes |= kQuit; return 0;
    // Claims the background is erased, so no blank fill flashes up between two pictures.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(window, *context); return 0;
    case WM_TIMER:
        if (wParam != kCineTimer) {
            break;
        }
        input.kind = InputEvent::Kind::Tick;
        context->changes |= context->state->Apply(input);
        return 0;
    case WM_SIZE:
        input.kind = InputEvent::Kind::Resize;
        input.x = LOWORD(lParam);
        input.y = HIWORD(lParam) - kStatusHeight;
        context->changes |= context->state->Apply(input);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // With the capture a drag goes on past the window's edge, and the button's release still
        // arrives here.
        SetCapture(window);
        input.kind = InputEvent::Kind::ButtonDown;
        input.button = message == WM_LBUTTONDOWN ? Button::Left
                       : message == WM_MBUTTONDOWN ? Button::Middle
                                                   : Button::Right;
        context->changes |= context->state->Apply(input);
        return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        // wParam tells which buttons are still down. The capture ends with the last one, so
        // letting go of one of two held buttons does not cut off the other's drag.
        if ((wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) == 0) {
            ReleaseCapture();
        }
        input.kind = InputEvent::Kind::ButtonUp;
        input.button = message == WM_LBUTTONUP   ? Button::Left
                       : message == WM_MBUTTONUP ? Button::Middle
                                                 : Button::Right;
        context->changes |= context->state->Apply(input);
        return 0;
    case WM_MOUSEMOVE:
        if (!context->tracking) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
            context->tracking = TrackMouseEvent(&track) != FALSE;
        }
        input.kind = InputEvent::Kind::Motion;
        context->changes |= context->state->Apply(input);
        return 0;
    case WM_MOUSELEAVE:
        context->tracking = false;
        input.kind = InputEvent::Kind::Leave;
        context->changes |= context->state->Apply(input);
        return 0;
    case WM_MOUSEWHEEL: {
        // The wheel's position comes in screen coordinates.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &point);
        input.kind = InputEvent::Kind::Wheel;
        input.x = point.x;
        input.y = point.y;
        // Windows counts WHEEL_DELTA (120) a notch, positive away from the user: 120 gives 1, -240
        // gives -2.
        input.wheel = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        input.control = (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0;
        context->changes |= context->state->Apply(input);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_F9) {
            PostTestDrop(window);
            return 0;
        }
        input.kind = InputEvent::Kind::KeyDown;
        input.key = KeyOfVirtualKey(wParam);
        if (input.key == Key::None) {
            break;
        }
        context->changes |= context->state->Apply(input);
        return 0;
    case WM_DROPFILES:
        // The paths are copied out here, which also frees the drop; the loop opens them on its
        // next pass, and kRedraw makes it draw the result.
        context->dropped = DroppedPaths(reinterpret_cast<HDROP>(wParam));
        context->changes |= kRedraw;
        return 0;
    case WM_CHAR:
        input.kind = InputEvent::Kind::KeyDown;
        input.key = KeyForCharacter(static_cast<int>(wParam));
        context->changes |= context->state->Apply(input);
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Copies the RGB picture into the window's BGRX bitmap, so WM_PAINT can repaint at any time
// without a new render. Pixel 2 is read from bytes 6 to 8 and written to 8 to 11. Bitmap rows must
// be a multiple of 4 bytes long, which 4 bytes a pixel meets without padding.
void Keep(WindowContext& context, const zyp_display::Raster& picture)
{
    context.width = picture.width;
    context.height = picture.height;
    context.bits.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    for (std::size_t p = 0, n = static_cast<std::size_t>(picture.width) * picture.height; p < n; ++p) {
        context.bits[p * 4 + 0] = picture.data[p * 3 + 2];
        context.bits[p * 4 + 1] = picture.data[p * 3 + 1];
        context.bits[p * 4 + 2] = picture.data[p * 3 + 0];
        context.bits[p * 4 + 3] = 0;
    }
}

// Call it straight after the failed call, as another API call may replace the error code it
// reports.
[[noreturn]] void NoWindow(const char* call)
{
    throw zyp_display::ToolError(zyp_display::ExitCode::OutputFailed,
                                 std::string("cannot open a window: ") + call + " failed (error " +
                                     std::to_string(GetLastError()) + ")");
}

}  // namespace

// Measures the primary monitor. The results start at 0, so a failed query leaves 0 x 0.
void ScreenWorkArea(std::int32_t* width, std::int32_t* height)
{
    RECT area{};
    *width = 0;
    *height = 0;
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        *width = area.right - area.left;
        *height = area.bottom - area.top;
    }
}

int RunViewerWindow(ViewSession& session, ViewerState& state, const ViewerOptions& options)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExA(&windowClass) == 0) {
        NoWindow("RegisterClassEx");
    }
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT frame{0, 0, state.canvasWidth(), state.canvasHeight() + kStatusHeight};
    // Grows the wanted client area by borders and title bar. Left and top turn negative, which is
    // why the size is taken as differences: -8 to 808 makes a window 816 wide for an 800 wide
    // client area.
    AdjustWindowRect(&frame, style, FALSE);
    const std::string title = "zyp-view: " + session.image().description;
    HWND window = CreateWindowExA(0, kClassName, "zyp-view", style, 0, 0, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        NoWindow("CreateWindowEx");
    }
    // The description may hold a file's name: UTF-8, which the A calls would not take.
    SetWindowTextW(window, zyp_display::WideFromUtf8(title).c_str());
    WindowContext context;
    context.state = &state;
    context.changes = kRedraw;
    // The state pointer is set before this, since the procedure uses it without a check, and
    // ShowWindow comes after, so that the messages it causes find the context.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&context));
    ShowWindow(window, SW_SHOW);
    DragAcceptFiles(window, TRUE);

    long pictures = 0;
    for (;;) {
        // Everything that is waiting is applied before the next picture.
        MSG message;
        // Waits only when nothing is pending; the initial kRedraw thus draws the first picture
        // without any input.
        if (context.changes == kNothing) {
            if (session.Busy()) {
                // While the inputs are read, the wait only lets messages in.
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            } else {
                // 0 stands for WM_QUIT and -1 for an error; both leave the loop for the cleanup
                // below.
                if (GetMessageA(&message, nullptr, 0, 0) <= 0) {
                    break;
                }
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        bool quit = false;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            quit = quit || message.message == WM_QUIT;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (quit || (context.changes & kQuit)) {
            break;
        }
        if (context.changes & kCine) {
            // A timer of the state's rate while cine plays; SetTimer replaces the running one.
            if (state.playing()) {
                // 10 frames per second give 100 ms, 60 give 16. Windows does not queue up missed
                // WM_TIMER messages, so slow drawing skips ticks instead of piling them up.
                SetTimer(window, kCineTimer, static_cast<UINT>(std::max(1.0, 1000.0 / state.cineRate())), nullptr);
            } else {
                KillTimer(window, kCineTimer);
            }
        }
        if (!context.dropped.empty()) {
            session.OpenDropped(context.dropped, state);
            context.dropped.clear();
            SetWindowTextW(window, zyp_display::WideFromUtf8("zyp-view: " + session.image().description).c_str());
        }
        // Comes before the test for kFrame and kSeries, so a change reported here is loaded and
        // drawn in the same pass.
        context.changes |= session.Idle(state);
        if (context.changes & (kFrame | kSeries)) {
            session.LoadFrame(state);
        }
        // Remembered because the bits are cleared before the save, which waits until any pending
        // redraw is done and so saves what is then shown.
        const bool save = (context.changes & kSave) != 0;
        if (context.changes & kRedraw) {
            context.changes = kNothing;
            RECT client{};
            GetClientRect(window, &client);
            InputEvent resize;
            resize.kind = InputEvent::Kind::Resize;
            resize.x = client.right - client.left;
            resize.y = client.bottom - client.top - kStatusHeight;
            // Takes the client size as it is now, so the picture fits the window; the returned
            // changes are not needed, as Render follows anyway.
            state.Apply(resize);
            Keep(context, session.Render(state));
            InvalidateRect(window, nullptr, FALSE);
            // Sends WM_PAINT straight to the procedure instead of waiting for the queue, and
            // GdiFlush completes batched drawing, so the picture is out before its report is
            // printed.
            UpdateWindow(window);
            GdiFlush();
            if (options.report) {
                POINT origin{0, 0};
                ClientToScreen(window, &origin);
                PrintReport(++pictures, origin.x, origin.y, session);
            }
        }
        context.changes = kNothing;
        if (save) {
            SaveAndSay(session);
            context.changes = kRedraw;  // the status lines say what was saved
        }
    }
    // DestroyWindow still sends messages to the procedure, so the context is detached first. The
    // class can be unregistered only once its window is gone.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    UnregisterClassA(kClassName, instance);
    return 0;
}

}  // namespace zyp_view
