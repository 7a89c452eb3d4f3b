#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Desktop/DesktopWindow.h"
#include "engine/Desktop/FramePacer.h"
#include "engine/Services/Png.h"

namespace Engine {

class AudioOutput;
class GpuMeshes;
class GpuTextures;
class Runtime;
class ScenePainter;
class UiPainter;

// The window, drawing, input and sound of a runtime. It hooks into the frame loop: the
// window's events are queued at the input phase, and the draw phase (last in the frame)
// draws the world and the interface, plays the audio model and shows the picture. The
// simulation does not depend on it: the same runtime runs headless without one.
class DesktopBackEnd {
public:
    struct Options {
        DesktopWindow::Options window;
        bool audio = true;
        // Sleep out the rest of each frame (FramePacer): on for a player's window; off for runs
        // that go as fast as they can (screenshots, tests).
        bool framePacing = false;
    };
    struct FrameStats {
        int renderers = 0;
        int drawCalls = 0;  // of the world's renderers
        int graphics = 0;
    };
    // Frames drawn since the window opened.
    long FramesDrawn() const { return framesDrawn; }

    // nullptr and the reason when no window with OpenGL can be had.
    static std::unique_ptr<DesktopBackEnd> Start(Runtime& runtime, const Options& options,
                                                 std::string& error);
    ~DesktopBackEnd();
    DesktopBackEnd(const DesktopBackEnd&) = delete;
    DesktopBackEnd& operator=(const DesktopBackEnd&) = delete;

    bool CloseRequested() const { return closeRequested; }
    // Keeps a copy of the next frame drawn, before it is shown.
    void CaptureNextFrame() { captureNext = true; }
    // The frame kept by CaptureNextFrame, once it has been drawn.
    std::optional<Png::Image> TakeCapture();
    const FrameStats& LastFrame() const { return stats; }
    const DesktopWindow& Window() const { return *window; }
    bool HasAudio() const { return audio != nullptr; }

private:
    explicit DesktopBackEnd(Runtime& runtime);
    void Draw();

    Runtime& runtime;
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<GpuTextures> textures;
    std::unique_ptr<GpuMeshes> meshes;
    std::unique_ptr<ScenePainter> scene;
    std::unique_ptr<UiPainter> ui;
    std::unique_ptr<AudioOutput> audio;
    int inputHook = 0;
    int drawHook = 0;
    bool closeRequested = false;
    bool captureNext = false;
    long framesDrawn = 0;
    std::optional<Png::Image> capture;
    FrameStats stats;
    std::unique_ptr<FramePacer> pacer;
};

}  // namespace Engine
