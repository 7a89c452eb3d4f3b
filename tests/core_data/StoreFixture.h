#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/StringCompressor.h"
#include "Scripts/Core/SyncUserData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

// A store on its own object in a fresh data folder. The store is added but not started:
// tests that want the start-up loads call Start().
class StoreTest : public ::testing::Test {
protected:
    StoreTest() { Engine::FileSystem::SetDataFolder(data.Path()); }
    ~StoreTest() override { Engine::FileSystem::SetDataFolder(std::nullopt); }

    void SetUp() override {
        object = runtime.CreateObject("Game");
        object->AddComponent<SyncUserData>();
        auto ui = runtime.CreateObject("UI", &object->transform);
        storeUI = ui->AddComponent<GameUI>();
        store = object->AddComponent<Vendor>();
        store->mainGameUI = storeUI;
    }

    void Start() { runtime.Step(); }

    // Copies a fixture folder of tests/fixtures/core_data into the user root as an account.
    void InstallAccount(const std::string& fixture, const std::string& folder) {
        const auto target = Kelm::DataManagement::GetUserRootPath() / folder;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy(TestFixturesDir() / "core_data" / fixture, target,
                              std::filesystem::copy_options::recursive);
    }

    void BecomePlayer(int id) {
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->id = id;
        store->myPlayerData->auth = "key-" + std::to_string(id);
    }

    static void WriteGzip(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(
            Engine::FileSystem::WriteFile(file, CompressString::StringCompressor::Compress(text)));
    }

    // A data file of an account, where the store keeps it.
    static std::filesystem::path AccountFile(int id, const std::string& dataset,
                                             const std::string& file) {
        return Kelm::DataManagement::GetUserDataPath(id) / dataset / file;
    }

    static std::string ReadGzip(const std::filesystem::path& file) {
        auto bytes = Engine::FileSystem::ReadFile(file);
        return bytes ? CompressString::StringCompressor::Decompress(bytes.Value()) : "";
    }

    TempDir data{"tavrin-store"};
    Engine::Runtime runtime;
    Engine::Handle<Engine::GameObject> object;
    Engine::Handle<GameUI> storeUI;
    Engine::Handle<Vendor> store;
};
