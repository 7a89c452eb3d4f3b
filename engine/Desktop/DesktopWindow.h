#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math/Vector2.h"
#include "engine/Services/Png.h"

namespace Engine {

class InputSystem;

// The game's window with an OpenGL 3.3 core context (SDL2, libepoxy). Opening needs a display
// (X11, Wayland) or SDL's offscreen driver with EGL.
class DesktopWindow {
public:
    struct Options {
        std::string title = "Tavrin";
        int width = 1280;
        int height = 720;
        bool visible = true;
        bool vsync = true;
    };

    // nullptr and the reason when no window with OpenGL 3.3 can be had.
    static std::unique_ptr<DesktopWindow> Open(const Options& options, std::string& error);
    // Whether a display seems to be there to open a window on.
    static bool DisplayAvailable();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Hands the window's events to the input queue; false once the player closed the window.
    bool PumpEvents(InputSystem& input);
    // How many events the last PumpEvents took from the window.
    int PumpedEvents() const;
    // The drawable size in pixels.
    Vector2 PixelSize() const;
    void Present();
    // The picture drawn so far this frame, rows top to bottom.
    Png::Image ReadPixels() const;
    std::string RendererName() const;

private:
    DesktopWindow();
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine
