/*
 * Owns an SDL window with an OpenGL 3.3 core context and translates SDL events into the engine's
 * input events. PumpEvents drains the SDL queue once per call, converting positions to pixels with
 * the origin at the bottom left and queueing the results on the InputSystem. The picture is drawn
 * by others into the default framebuffer; Present shows it, and ReadPixels copies it out and must
 * come before Present to see the current frame.
 */
#include "engine/Desktop/DesktopWindow.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#include "engine/Input/InputSystem.h"

namespace Engine {

namespace {

// Letters, digits and F1 to F12 are mapped by offset, which relies on both SDL and KeyCode
// numbering each run without gaps: SDLK_c lies 2 after SDLK_a, so it becomes KeyCode::A + 2. A new
// key outside these runs needs its own case.
KeyCode Translate(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        // Keypad enter, plus and minus are folded into the main keys, so listeners need to handle
        // only one code for each.
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_EQUALS:
            return KeyCode::Equals;
        case SDLK_KP_PLUS:
            return KeyCode::Equals;
        case SDLK_MINUS:
            return KeyCode::Minus;
        case SDLK_KP_MINUS:
            return KeyCode::Minus;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        // A key without a mapping is still queued by PumpEvents, with the code None.
        default:
            return KeyCode::None;
    }
}

// SDL numbers the buttons left 1, middle 2, right 3; the engine uses left 0, right 1, middle 2.
// Whatever is not right or middle counts as 0.
int Button(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

struct DesktopWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int pumped = 0;
    // While the cursor is locked the mouse reports only motion; the pointer is made up from it.
    bool cursorLocked = false;
    // In screen pixels with the origin at the bottom left. It is not limited to the window, so it
    // can run past the edges while the cursor is locked.
    Vector2 lockedPointer;

    ~Impl() {
        // The context goes before the window it was created for. Either may be null when Open
        // failed halfway.
        if (context != nullptr)
            SDL_GL_DeleteContext(context);
        if (window != nullptr)
            SDL_DestroyWindow(window);
        // The video subsystem stays up: shutting it down unloads the GL driver, and a window
        // may be opened again later in the same process.
    }

    // Window coordinates (origin top left, in window points) to screen pixels (origin bottom
    // left), which is what the interface uses.
    Vector2 ToScreen(float x, float y) const {
        // On a high-density display the window size in points and the drawable size in pixels
        // differ, so both are needed for the scale.
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &pw, &ph);
        // A window size of 0 gives scale 1 instead of a division by zero.
        const float sx = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
        const float sy = h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1.0f;
        // With a window of 800 x 600 points and 1600 x 1200 pixels, the point (100, 50) becomes
        // (200, 1100).
        return {x * sx, static_cast<float>(ph) - y * sy};
    }
};

DesktopWindow::DesktopWindow() : impl(std::make_unique<Impl>()) {}
DesktopWindow::~DesktopWindow() = default;

// Looks only at the environment and opens nothing, so Open can still fail after a true result. A
// variable set to an empty string counts as unset.
bool DesktopWindow::DisplayAvailable() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const Options& options, std::string& error) {
    std::unique_ptr<DesktopWindow> window(new DesktopWindow());
    Impl& impl = *window->impl;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!options.visible)
        flags |= SDL_WINDOW_HIDDEN;
    impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (impl.window == nullptr) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    impl.context = SDL_GL_CreateContext(impl.window);
    if (impl.context == nullptr) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // Needs a current context, which SDL_GL_CreateContext has just provided. Epoxy reports the
    // version as major times 10 plus minor, so 33 is 3.3.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is not available";
        return nullptr;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    // SDL_TEXTINPUT events, the source of typed characters in PumpEvents, arrive only while text
    // input is on.
    SDL_StartTextInput();
    return window;
}

// The count covers the latest PumpEvents call, including events that were not passed on to the
// input system.
int DesktopWindow::PumpedEvents() const {
    return impl->pumped;
}

// Returns false if a quit event was seen in this call. In the switch, break leads to the queueing
// at the end of the loop, while continue drops the event.
bool DesktopWindow::PumpEvents(InputSystem& input) {
    bool open = true;
    SDL_Event e;
    impl->pumped = 0;
    // A change of lock is applied once, before polling. The made-up pointer starts from the last
    // known position, so it doesn't jump when the lock begins.
    if (input.CursorLocked() != impl->cursorLocked) {
        impl->cursorLocked = input.CursorLocked();
        SDL_SetRelativeMouseMode(impl->cursorLocked ? SDL_TRUE : SDL_FALSE);
        impl->lockedPointer = input.MousePosition();
    }
    while (SDL_PollEvent(&e) != 0) {
        ++impl->pumped;
        InputEvent event;
        switch (e.type) {
            case SDL_QUIT:
                // Polling goes on after a quit, so input that arrived in the same batch is still
                // delivered.
                open = false;
                continue;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID)
                    continue;  // reported as a touch too
                event.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown
                                                           : InputEvent::Kind::PointerUp;
                event.position =
                    impl->ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                event.button = Button(e.button.button);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID)
                    continue;
                event.kind = InputEvent::Kind::PointerMove;
                if (impl->cursorLocked) {
                    // SDL's y grows downwards and the pointer's upwards, hence the minus: from
                    // (100, 200), a motion of (5, 3) leads to (105, 197).
                    impl->lockedPointer += Vector2(static_cast<float>(e.motion.xrel),
                                                   -static_cast<float>(e.motion.yrel));
                    event.position = impl->lockedPointer;
                } else {
                    event.position = impl->ToScreen(static_cast<float>(e.motion.x),
                                                    static_cast<float>(e.motion.y));
                }
                break;
            case SDL_MOUSEWHEEL:
                event.kind = InputEvent::Kind::Wheel;
                event.wheel = {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                event.kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::PointerDown
                             : e.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                                      : InputEvent::Kind::PointerMove;
                const Vector2 size = PixelSize();
                // SDL gives finger positions as fractions of the window from the top left. In 1600
                // x 1200 pixels, (0.25, 0.25) becomes (400, 900). The id below is the finger's
                // number modulo 10, plus 1: finger 13 gets 4.
                event.position = {e.tfinger.x * size.x, (1.0f - e.tfinger.y) * size.y};
                // Fingers get small ids from 1, as the interface expects.
                event.pointerId =
                    1 + static_cast<int>(static_cast<Uint64>(e.tfinger.fingerId) % 10);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.repeat != 0 && e.type == SDL_KEYDOWN) {
                    // Held keys repeat for typing only.
                    if (e.key.keysym.sym == SDLK_BACKSPACE) {
                        // A repeat is queued as a release followed by a press, so each one reads
                        // as a new press and holding the key goes on deleting. The same event
                        // object is reused, so it is passed as a copy here.
                        event.kind = InputEvent::Kind::KeyUp;
                        event.key = KeyCode::Backspace;
                        input.Queue(event);
                        event.kind = InputEvent::Kind::KeyDown;
                        input.Queue(event);
                    }
                    // Other repeats are dropped; repeated characters arrive as SDL_TEXTINPUT
                    // events instead.
                    continue;
                }
                event.kind =
                    e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
                event.key = Translate(e.key.keysym.sym);
                break;
            case SDL_TEXTINPUT:
                event.kind = InputEvent::Kind::Text;
                event.text = e.text.text;
                break;
            default:
                continue;
        }
        input.Queue(std::move(event));
    }
    return open;
}

// The size in pixels, not window points, as the viewport and ReadPixels need. It can change
// between calls because the window is resizable.
Vector2 DesktopWindow::PixelSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl->window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void DesktopWindow::Present() {
    SDL_GL_SwapWindow(impl->window);
}

Png::Image DesktopWindow::ReadPixels() const {
    const Vector2 size = PixelSize();
    Png::Image image;
    image.width = static_cast<int>(size.x);
    image.height = static_cast<int>(size.y);
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(image.height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows are written without padding, which is what the row size computed above assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.rgba.resize(bottomUp.size());
    // OpenGL returns the bottom row first and the image starts at the top, so rows are mirrored:
    // with height 3, row 0 goes to row 2 and row 1 stays.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<long>(row * static_cast<std::size_t>(y)), row,
                    image.rgba.begin() +
                        static_cast<long>(row * static_cast<std::size_t>(image.height - 1 - y)));
    // The window has no use for alpha: the picture is opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

std::string DesktopWindow::RendererName() const {
    // glGetString can return null, for instance without a current context, and a std::string must
    // not be built from null.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name != nullptr ? name : "";
}

}  // namespace Engine
