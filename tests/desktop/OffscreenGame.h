#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"
#include "support/TempDir.h"
#include "support/TestMapRecords.h"

// The game's runtime with a real window on SDL's offscreen driver, its data in a folder of its
// own: what the picture tests boot the game into. The window closes before the runtime.
struct OffscreenGame {
    TempDir data;
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Engine::DesktopBackEnd> backEnd;
    std::string error;

    // False, with `error` saying why, where no OpenGL can be had.
    bool Start(int width = 1280, int height = 720) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("TAVRIN_DATA_DIR", data.Path().c_str(), 1);
        runtime = std::make_unique<Engine::Runtime>();
        Engine::DesktopBackEnd::Options options;
        options.audio = false;
        options.window.vsync = false;
        options.framePacing = false;
        options.window.width = width;
        options.window.height = height;
        backEnd = Engine::DesktopBackEnd::Start(*runtime, options, error);
        return backEnd != nullptr;
    }

    // Boots the base scene, lets it settle for ten frames and signs a player of that id into
    // the store offline, with the shipped maps as a new account receives them.
    bool BootOffline(int playerId) {
        if (!GameBoot::Boot(*runtime))
            return false;
        runtime->RunFrames(10);
        Vendor& store = *Vendor::Instance();
        store.SetOfflineMode(true);
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->id = playerId;
        return true;
    }

    // The frame drawn after `settleFrames` frames; kept as NAME.png in TAVRIN_KEEP_SHOTS when
    // that names a folder.
    std::optional<Engine::Png::Image> Capture(const std::string& name, int settleFrames = 90) {
        runtime->RunFrames(settleFrames);
        backEnd->CaptureNextFrame();
        runtime->Step();
        std::optional<Engine::Png::Image> image = backEnd->TakeCapture();
        if (image) {
            if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
                Engine::FileSystem::WriteFile(std::string(keep) + "/" + name + ".png",
                                              Engine::Png::Encode(*image).Value());
        }
        return image;
    }

    // Where an interface object is drawn, in screen pixels from the bottom left.
    static Engine::Rect Pixels(const Engine::GameObject& object) {
        const Engine::Rect r = Engine::RectTransform::CanvasRectOf(object);
        const float s = Engine::Canvas::RootOf(object)->ScaleFactor();
        return {r.x * s, r.y * s, r.width * s, r.height * s};
    }
};
