#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/UIService.h"
#include "engine/Engine.h"
#include "engine/Services/BundleWriter.h"
#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"
#include "support/FolderWebFetch.h"
#include "support/TempDir.h"
#include "support/UITestHarness.h"

// The game as it boots, with a web service that serves the files of a folder: the
// manifest as "assets.php", bundles by their file names.
class ContentDownloadTest : public ::testing::Test {
protected:
    ContentDownloadTest() {
        Engine::FileSystem::SetDataFolder(data.Path());
        Engine::WebFetch::Use(transport);
    }
    ~ContentDownloadTest() override {
        runtime.reset();
        Engine::WebFetch::Use(nullptr);
        Engine::FileSystem::SetDataFolder(std::nullopt);
    }

    static std::vector<std::uint8_t> Bytes(const std::string& text) {
        return {text.begin(), text.end()};
    }

    // A bundle file served under `file`; its manifest entry.
    nlohmann::json ServeBundle(const std::string& name, const std::string& file,
                               std::vector<Engine::BundleWriter::Entry> entries,
                               bool essential = true, int version = 1) {
        auto packed = Engine::BundleWriter::Pack(std::move(entries)).Value();
        EXPECT_TRUE(Engine::FileSystem::WriteFile(served / file, packed));
        return {{"name", name},
                {"title", name + " pack"},
                {"url", BundleUrl(file)},
                {"version", version},
                {"essential", essential},
                {"size", packed.size()},
                {"sha256", Engine::Digest::Sha256Hex(packed)}};
    }
    static std::string BundleUrl(const std::string& file) {
        return Vendor::Host + "/bundles/" + file;
    }

    void ServeManifest(const nlohmann::json& manifest) { ServeManifestText(manifest.dump()); }
    void ServeManifestText(const std::string& text) {
        ASSERT_TRUE(Engine::FileSystem::WriteText(served / "assets.php", text));
    }

    // The sample: an essential bundle with a scene, and a kit item.
    nlohmann::json SampleManifest(int version = 1) {
        auto bundle =
            ServeBundle("hills", "hills.bundle",
                        {{"scenes/Hills.json", Bytes(R"({"objects": [{"name": "HillsRoot"}]})")}},
                        true, version);
        return {{"remoteAssetBundles", {bundle}},
                {"remoteAssets", {{{"name", "Hills"}, {"type", "Scenes"}, {"bundle", "hills"}}}},
                {"kitItems",
                 {{{"id", "content-helmet"}, {"name", "Content Helmet"}, {"type", "Helmets"}}}}};
    }

    // Boots the game (a fresh runtime each time, as a new start of the program).
    void Boot() {
        runtime.reset();
        runtime = std::make_unique<Engine::Runtime>();
        ASSERT_TRUE(GameBoot::Boot(*runtime));
    }
    RemoteAssetManager& Assets() { return *RemoteAssetManager::Instance(); }
    GameUI& UI() { return *GameUI::Instance(); }

    // Steps frames until the condition holds; false after `frames` frames.
    bool RunUntil(const std::function<bool()>& condition, int frames = 2000) {
        for (int i = 0; i < frames; ++i) {
            if (condition())
                return true;
            runtime->Step();
        }
        return condition();
    }
    std::string TextOf(const std::string& path) {
        return Engine::UITestHarness(*runtime).TextOf(path);
    }

    // The download prompt of the current pass is up.
    bool ConfirmShowing() {
        return RemoteAssetManager::Instance() && Assets().BundlesToDownload() > 0 &&
               UI().IsMenuShowing("Confirm") && UI().onConfirmDelegate;
    }

    TempDir data{"tavrin-content"};
    TempDir served{"tavrin-served"};
    std::shared_ptr<FolderWebFetch> transport = std::make_shared<FolderWebFetch>(served.Path());
    std::unique_ptr<Engine::Runtime> runtime;
};
