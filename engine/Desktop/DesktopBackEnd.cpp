/*
 * Ties the window, painters and sound to a runtime through two hooks. The input hook pumps window
 * events into the runtime's input and notes a request to close; the draw hook paints the world,
 * then the interface over it, updates the sound, and presents the frame. Start builds the parts in
 * order of dependence, window first, and the destructor takes them down in reverse after removing
 * the hooks.
 */
#include "engine/Desktop/DesktopBackEnd.h"

#include <epoxy/gl.h>

#include "engine/Core/Log.h"
#include "engine/Core/Runtime.h"
#include "engine/Desktop/AudioOutput.h"
#include "engine/Desktop/GpuMeshes.h"
#include "engine/Desktop/GpuTextures.h"
#include "engine/Desktop/ScenePainter.h"
#include "engine/Desktop/UiPainter.h"
#include "engine/Input/InputSystem.h"

namespace Engine {

DesktopBackEnd::DesktopBackEnd(Runtime& runtime) : runtime(runtime) {}

std::unique_ptr<DesktopBackEnd> DesktopBackEnd::Start(Runtime& runtime, const Options& options,
                                                      std::string& error) {
    std::unique_ptr<DesktopBackEnd> backEnd(new DesktopBackEnd(runtime));
    backEnd->window = DesktopWindow::Open(options.window, error);
    if (!backEnd->window)
        return nullptr;
    // The GPU objects are built after the window because they need its OpenGL context. On failure,
    // backEnd's destructor releases what exists so far.
    try {
        backEnd->textures = std::make_unique<GpuTextures>();
        backEnd->meshes = std::make_unique<GpuMeshes>();
        backEnd->scene = std::make_unique<ScenePainter>();
        backEnd->ui = std::make_unique<UiPainter>();
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    Log::Info("Window open: {} x {}, {}", backEnd->window->PixelSize().x,
              backEnd->window->PixelSize().y, backEnd->window->RendererName());
    if (options.audio) {
        std::string audioError;
        // Missing sound is not an error: audio stays null and Draw skips it.
        backEnd->audio = AudioOutput::Open(audioError);
        if (!backEnd->audio)
            Log::Warning("Playing without sound: {}", audioError);
    }
    if (options.framePacing)
        backEnd->pacer = std::make_unique<FramePacer>(FramePacer::Rates{});
    // The hooks hold a raw pointer, which stays valid when the unique_ptr is handed to the caller.
    // They are added last, so no failed start leaves a hook behind.
    DesktopBackEnd* self = backEnd.get();
    backEnd->inputHook = runtime.AddInputHook([self] {
        // Once set, closeRequested stays set; later frames don't clear it.
        if (!self->window->PumpEvents(self->runtime.Input()))
            self->closeRequested = true;
        if (self->pacer && self->window->PumpedEvents() > 0)
            self->pacer->NoteActivity();
    });
    backEnd->drawHook = runtime.AddDrawHook([self] { self->Draw(); });
    return backEnd;
}

DesktopBackEnd::~DesktopBackEnd() {
    // Hooks go first, so the runtime can't call into an object that is half torn down. An id of 0
    // means that the hook was never added.
    if (inputHook != 0)
        runtime.RemoveHook(inputHook);
    if (drawHook != 0)
        runtime.RemoveHook(drawHook);
    // GPU objects go before the context they live in.
    audio.reset();
    ui.reset();
    scene.reset();
    meshes.reset();
    textures.reset();
    window.reset();
}

std::optional<Png::Image> DesktopBackEnd::TakeCapture() {
    std::optional<Png::Image> taken;
    // The swap empties capture, so each captured frame is handed out once.
    taken.swap(capture);
    return taken;
}

void DesktopBackEnd::Draw() {
    // Read once, so the viewport and both painters agree on the size for the whole frame.
    const Vector2 size = window->PixelSize();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    stats.renderers = scene->Draw(*textures, *meshes, size);
    stats.drawCalls = scene->DrawCalls();
    stats.graphics = ui->Draw(*textures, size);
    if (audio)
        audio->Update();
    if (captureNext) {
        captureNext = false;
        // Read before Present, since the back buffer's content is undefined after a swap.
        capture = window->ReadPixels();
    }
    window->Present();
    ++framesDrawn;
    textures->Prune();
    meshes->Prune();
    if (pacer) {
        // A world on screen moves; a menu alone waits for the player.
        if (stats.renderers > 0)
            pacer->NoteActivity();
        pacer->Wait();
    }
}

}  // namespace Engine
