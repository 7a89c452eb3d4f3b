/*
 * Holds the scenes and templates of the content folder to the contracts that screens register in
 * ScreenContracts. Violations walks a runtime's components and turns unmet paths into messages, so
 * a layout passes when the list is empty. The first test runs that walk over the content files,
 * the second checks named dialogs and menu containers directly, and the third loads a faulty
 * fixture to show that the walk does report.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/Services/ContentIndex.h"
#include "engine/UI/UI.h"
#include "support/TestPaths.h"
#include "support/UITestHarness.h"

using namespace Engine;

namespace {

// Every contract violation of the registered screens found in the runtime's objects.
std::vector<std::string> Violations(Runtime& runtime) {
    std::vector<std::string> found;
    for (const Handle<Component>& component : runtime.FindObjectsOfType<Component>(true)) {
        for (const ScreenContracts::Entry& contract : ScreenContracts::Instance().All()) {
            // IsA lets a screen match the contracts of its base types too, so one component can be
            // checked against several entries.
            if (!component->Type().IsA(*contract.screen))
                continue;
            // The paths are asked of the live component, so what is required can depend on that
            // instance, such as the menus it lists.
            for (std::string& v :
                 ScreenContracts::Violations(*component, contract.requiredPaths(*component)))
                found.push_back(component->Type().Name() + ": " + v);
        }
    }
    return found;
}

// Searches subfolders too and drops folder and extension, so scenes/a/Game.json yields Game, the
// form of name LoadScene is given. A missing folder throws, which fails the test instead of
// passing it with nothing checked.
std::vector<std::string> JsonStems(const std::filesystem::path& folder) {
    std::vector<std::string> stems;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            stems.push_back(entry.path().stem().string());
    }
    return stems;
}

const std::filesystem::path Content = ContentIndex::DefaultRoot();

}  // namespace

// Every scene and template of the content folder, each in a runtime of its own: each
// registered screen in it finds every path its code looks up, with the component it expects.
TEST(ScreenContract, EveryLayoutHoldsWhatItsScreensLookUp) {
    for (const std::string& scene : JsonStems(Content / "scenes")) {
        SCOPED_TRACE("scene " + scene);
        // A fresh runtime per file keeps the objects of an earlier scene out of the walk, so a
        // message belongs to the traced scene.
        Runtime runtime;
        runtime.Scenes().IndexContentFolder(Content);
        ASSERT_TRUE(runtime.Scenes().LoadScene(scene));
        // Comparing with an empty vector, rather than asking for emptiness, makes a failure print
        // the messages.
        EXPECT_EQ(Violations(runtime), std::vector<std::string>{});
    }
    for (const std::string& name : JsonStems(Content / "templates")) {
        SCOPED_TRACE("template " + name);
        Runtime runtime;
        runtime.Scenes().IndexContentFolder(Content);
        ASSERT_TRUE(runtime.Scenes().Instantiate(name));
        EXPECT_EQ(Violations(runtime), std::vector<std::string>{});
    }
}

TEST(ScreenContract, TheBaseAndMenuScenesCarryTheirContainers) {
    Runtime runtime;
    runtime.Scenes().IndexContentFolder(Content);
    ASSERT_TRUE(runtime.Scenes().LoadScene("Game"));
    // Loaded on top of Game: the lookups below need objects of both scenes at once.
    ASSERT_TRUE(runtime.Scenes().LoadScene("StartMenu"));
    UITestHarness harness(runtime);
    GameUI& global = harness.Get<GameUI>("GameUI");
    for (const char* dialog : {"Notice", "Confirm", "Input", "Loading", "LoadingMini"}) {
        EXPECT_NE(std::find(global.menus.begin(), global.menus.end(), dialog), global.menus.end())
            << dialog;
        EXPECT_EQ(global.GetMenu(dialog)->tag, GameUI::HoverMenuTag) << dialog;
    }
    EXPECT_TRUE(harness.Find("Game/UI").GetComponent<GameUI>());  // the store's own
    EXPECT_TRUE(harness.Find("UIStart").GetComponent<GameUI>());
}

TEST(ScreenContract, AMissingPathOrComponentIsReported) {
    Runtime runtime;
    UITestHarness harness(runtime);
    harness.LoadLayoutFile(TestFixturesDir() / "ui" / "BrokenDialogs.json");
    const std::vector<std::string> found = Violations(runtime);
    // Matches part of a message, because Violations puts the component's type name in front of the
    // path.
    const auto has = [&](const std::string& text) {
        return std::any_of(found.begin(), found.end(),
                           [&](const std::string& v) { return v.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Notice/Panel/Message: no Text"));
    EXPECT_TRUE(has("Input/Panel/InputField: missing"));
    EXPECT_TRUE(has("Gone: missing"));
    EXPECT_FALSE(has("Confirm"));  // not listed, not required
}
