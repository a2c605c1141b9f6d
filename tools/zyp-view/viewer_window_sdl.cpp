// The Linux window of zyp-view, through SDL2. Pictures go to the window's own
// surface (no renderer), so the screen shows the session's bytes unchanged.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tool_error.h"
#include "viewer_window.h"

namespace zyp_view {
namespace {

// Other buttons become None, which Apply does not start a drag for.
Button ButtonOf(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return Button::Left;
    case SDL_BUTTON_MIDDLE: return Button::Middle;
    case SDL_BUTTON_RIGHT: return Button::Right;
    default: return Button::None;
    }
}

Key KeyOf(const SDL_Keysym& key)
{
    switch (key.sym) {
    case SDLK_ESCAPE: return Key::Quit;
    case SDLK_DELETE: return Key::ClearRuler;
    case SDLK_PAGEUP: return Key::FramePrevious;
    case SDLK_PAGEDOWN: return Key::FrameNext;
    case SDLK_HOME: return Key::SliceFirst;
    case SDLK_END: return Key::SliceLast;
    case SDLK_BACKSPACE: return Key::Reset;
    case SDLK_TAB: return Key::SeriesList;
    case SDLK_LEFT: return Key::PanLeft;
    case SDLK_RIGHT: return Key::PanRight;
    // Up and down step through the slices; with Shift they pan.
    case SDLK_UP: return (key.mod & KMOD_SHIFT) ? Key::PanUp : Key::FramePrevious;
    case SDLK_DOWN: return (key.mod & KMOD_SHIFT) ? Key::PanDown : Key::FrameNext;
    case SDLK_KP_PLUS: return Key::ZoomIn;
    case SDLK_KP_MINUS: return Key::ZoomOut;
    default: break;
    }
    // Printable keys have their character as key code; shift makes "=" a "+".
    if (key.sym > 0 && key.sym < 128) {
        return KeyForCharacter((key.mod & KMOD_SHIFT) && key.sym == '=' ? '+' : key.sym);
    }
    return Key::None;
}

// Files and folders dropped on the window: SDL gives one event a path
// between a begin and a complete event.
struct Drop {
    std::vector<std::string> paths;
    bool complete = false;
};

// The viewer tests cannot drop with xdotool: with ZYP_VIEW_TEST_DROP set to
// paths separated by '|', F9 puts the drop events SDL would make for them
// into the queue, and the window handles them as any drop.
void InjectTestDrop(SDL_Window* window)
{
    const char* paths = SDL_getenv("ZYP_VIEW_TEST_DROP");
    if (paths == nullptr) {
        return;
    }
    SDL_Event event{};
    event.drop.windowID = SDL_GetWindowID(window);
    event.type = SDL_DROPBEGIN;
    SDL_PushEvent(&event);
    std::string all(paths);
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find('|', start), all.size());
        if (end > start) {
            event.type = SDL_DROPFILE;
            event.drop.file = SDL_strdup(all.substr(start, end - start).c_str());
            SDL_PushEvent(&event);
        }
        start = end + 1;
    }
    event.type = SDL_DROPCOMPLETE;
    event.drop.file = nullptr;
    SDL_PushEvent(&event);
}

// The events of one SDL event, applied to the state; returns the changes.
unsigned Translate(const SDL_Event& event, ViewerState& state, Drop& drop, SDL_Window* window)
{
    InputEvent input;
    switch (event.type) {
    case SDL_QUIT: return kQuit;
    case SDL_DROPBEGIN:
        drop = Drop{};
        return kNothing;
    case SDL_DROPFILE:
        if (event.drop.file != nullptr) {
            drop.paths.emplace_back(event.drop.file);
            SDL_free(event.drop.file);
        }
        return kNothing;
    case SDL_DROPCOMPLETE:
        drop.complete = true;
        return kRedraw;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F9) {
            InjectTestDrop(window);
            return kNothing;
        }
        input.kind = InputEvent::Kind::KeyDown;
        input.key = KeyOf(event.key.keysym);
        return state.Apply(input);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        input.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
        input.button = ButtonOf(event.button.button);
        input.x = event.button.x;
        input.y = event.button.y;
        return state.Apply(input);
    case SDL_MOUSEMOTION:
        input.kind = InputEvent::Kind::Motion;
        input.x = event.motion.x;
        input.y = event.motion.y;
        return state.Apply(input);
    case SDL_MOUSEWHEEL: {
        input.kind = InputEvent::Kind::Wheel;
        input.wheel = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        input.control = (SDL_GetModState() & KMOD_CTRL) != 0;
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        input.x = x;
        input.y = y;
        return state.Apply(input);
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            input.kind = InputEvent::Kind::Leave;
            return state.Apply(input);
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            input.kind = InputEvent::Kind::Resize;
            input.x = event.window.data1;
            input.y = event.window.data2 - kStatusHeight;
            return state.Apply(input);
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            return kExpose;
        }
        return kNothing;
    default: return kNothing;
    }
}

// Milliseconds between cine frames at the state's rate.
Uint32 CineInterval(const ViewerState& state)
{
    return static_cast<Uint32>(std::max(1.0, 1000.0 / state.cineRate()));
}

// Copies a finished picture to the window; the blit converts its packed 24-bit RGB rows to the
// window's own pixel format.
void Present(SDL_Window* window, zyp_display::Raster& picture)
{
    // Fetched anew for each picture, because SDL invalidates the window surface when the window is
    // resized.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // This surface only wraps the picture's bytes, so the picture must outlive it. Freeing it
    // below leaves the bytes to the Raster.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture.data.data(), picture.width, picture.height, 24,
                                                             picture.width * 3, SDL_PIXELFORMAT_RGB24);
    if (surface != nullptr && source != nullptr) {
        SDL_BlitSurface(source, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window);
    }
    SDL_FreeSurface(source);
}

}  // namespace

void ScreenWorkArea(std::int32_t* width, std::int32_t* height)
{
    *width = 0;
    *height = 0;
    SDL_SetMainReady();
    SDL_Rect area{};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        if (SDL_GetDisplayUsableBounds(0, &area) == 0) {
            *width = area.w;
            *height = area.h;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

int RunViewerWindow(ViewSession& session, ViewerState& state, const ViewerOptions& options)
{
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw zyp_display::ToolError(zyp_display::ExitCode::OutputFailed,
                                     std::string("cannot open a window: ") + SDL_GetError());
    }
    // With no display SDL falls back to drawing off the screen, where nobody
    // would see the viewer; only asked for by name (SDL_VIDEODRIVER) is that wanted.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
        SDL_Quit();
        throw zyp_display::ToolError(zyp_display::ExitCode::OutputFailed,
                                     "cannot open a window: no display found (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
    const std::string title = "zyp-view: " + session.image().description;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), 0, 0, state.canvasWidth(),
                                          state.canvasHeight() + kStatusHeight, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        const std::string reason = SDL_GetError();
        SDL_Quit();
        throw zyp_display::ToolError(zyp_display::ExitCode::OutputFailed, "cannot open a window: " + reason);
    }
    SDL_SetWindowMinimumSize(window, 64, 64 + kStatusHeight);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);

    zyp_display::Raster last;
    long pictures = 0;
    bool running = true;
    unsigned changes = kRedraw;
    Uint32 nextTick = 0;  // when the next cine frame is due, while playing
    Drop drop;
    while (running) {
        // Everything that is waiting is applied before the next picture, so a
        // fast mouse does not queue pictures. While cine plays the wait ends
        // when the next frame is due.
        SDL_Event event;
        if (changes == kNothing) {
            if (!state.playing()) {
                // While the inputs are read, the wait only lets events in.
                if (session.Busy() ? SDL_WaitEventTimeout(&event, 1) != 0 : SDL_WaitEvent(&event) != 0) {
                    changes |= Translate(event, state, drop, window);
                }
            } else {
                const Uint32 now = SDL_GetTicks();
                if (static_cast<Sint32>(nextTick - now) > 0 &&
                    SDL_WaitEventTimeout(&event, session.Busy() ? 1 : static_cast<int>(nextTick - now))) {
                    changes |= Translate(event, state, drop, window);
                } else if (static_cast<Sint32>(SDL_GetTicks() - nextTick) >= 0) {
                    InputEvent tick;
                    tick.kind = InputEvent::Kind::Tick;
                    changes |= state.Apply(tick);
                    // Frames drawn late are not caught up: the next is due an interval on.
                    const Uint32 after = SDL_GetTicks();
                    nextTick += CineInterval(state);
                    if (static_cast<Sint32>(nextTick - after) < 0) {
                        nextTick = after + CineInterval(state);
                    }
                }
            }
        }
        while (SDL_PollEvent(&event)) {
            changes |= Translate(event, state, drop, window);
        }
        if (drop.complete) {
            session.OpenDropped(drop.paths, state);
            SDL_SetWindowTitle(window, ("zyp-view: " + session.image().description).c_str());
            drop = Drop{};
            changes |= kRedraw;
        }
        changes |= session.Idle(state);
        if (changes & kCine) {
            nextTick = SDL_GetTicks() + CineInterval(state);
        }
        if (changes & kQuit) {
            break;
        }
        if (changes & (kFrame | kSeries)) {
            session.LoadFrame(state);
        }
        if (changes & kRedraw) {
            // The window's size now; a resize may still be on its way.
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(window, &width, &height);
            InputEvent resize;
            resize.kind = InputEvent::Kind::Resize;
            resize.x = width;
            resize.y = height - kStatusHeight;
            state.Apply(resize);
            last = session.Render(state);
            Present(window, last);
            if (options.report) {
                int x = 0;
                int y = 0;
                SDL_GetWindowPosition(window, &x, &y);
                PrintReport(++pictures, x, y, session);
            }
        } else if (changes & kExpose) {
            Present(window, last);
        }
        if (changes & kSave) {
            SaveAndSay(session);
            changes = kRedraw;  // the status lines say what was saved
            continue;
        }
        changes = kNothing;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace zyp_view
