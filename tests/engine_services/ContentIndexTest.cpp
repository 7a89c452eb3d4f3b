/*
 * Builds small content trees on disk and checks how an index over them resolves a category (the
 * folder path relative to the root) plus a name (the file name without its extension) to a file.
 * The fixture fills a temporary root before each test, and a test then constructs its own index
 * from it. Warnings are raised while the index is being constructed, so tests that count them
 * start their log capture first. The last tests turn to the default root and the shared instance.
 */
#include "engine/Services/ContentIndex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Services/FileSystem.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

using Engine::ContentIndex;
using Engine::FileSystem;
using Engine::LogCapture;
using Engine::LogLevel;
namespace fs = std::filesystem;

namespace {

class ContentIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"Data", "Sounds", "UI/Menus", ".git", "Data/.cache"}) {
            fs::create_directories(root / folder);
        }
        // The tree mixes files that must be found with ones that must not: dot files, files under
        // dot folders and a symbolic link.
        Put("Data/names-male.json", "{\"firstNames\":[\"Jan\"]}");
        Put("Data/countries.json", "[]");
        Put("Data/.hidden.json", "{}");
        Put("Data/.cache/stale.json", "{}");
        Put(".git/config.json", "{}");
        Put("Sounds/Click.wav", "RIFF");
        Put("UI/Menus/Intro.layout", "layout");
        Put("readme.txt", "root file");
        Put("secret", "outside the content");
        // The link has a content-like name but leads to a file outside its own folder; looking up
        // "linked" must miss.
        fs::create_symlink(root / "secret", root / "Data" / "linked.json");
    }

    // A failed assertion here leaves only this helper, so the calling test carries on with the
    // failure recorded.
    void Put(const std::string& relative, const std::string& text) {
        ASSERT_TRUE(FileSystem::WriteText(root / relative, text));
    }

    // Must stay declared before root, whose initialiser reads its path; members are initialised in
    // declaration order.
    TempDir rootDir;
    fs::path root = rootDir.Path();
};

TEST_F(ContentIndexTest, FindsFilesByCategoryAndExactName) {
    const ContentIndex index(root);
    EXPECT_EQ(index.Find("Data", "names-male"), root / "Data" / "names-male.json");
    EXPECT_EQ(index.Find("Sounds", "Click"), root / "Sounds" / "Click.wav");
    EXPECT_EQ(index.Find("UI/Menus", "Intro"), root / "UI" / "Menus" / "Intro.layout");
    EXPECT_EQ(index.Find("", "readme"), root / "readme.txt");
    EXPECT_EQ(index.ReadText("Data", "names-male").Value(), "{\"firstNames\":[\"Jan\"]}");
    EXPECT_EQ(index.Names("Data"), (std::vector<std::string>{"countries", "names-male"}));
    // Files directly in the root belong to the category "". "UI" is absent because it holds only a
    // subfolder and no files of its own.
    EXPECT_EQ(index.Categories(), (std::vector<std::string>{"", "Data", "Sounds", "UI/Menus"}));
}

TEST_F(ContentIndexTest, NamesNeverBecomePaths) {
    const ContentIndex index(root);
    // Each pair must match an indexed category and name exactly. Extensions, different case, ".."
    // steps and a path split at another slash therefore miss, even where joining the parts would
    // reach a real file.
    const std::pair<const char*, const char*> misses[] = {
        {"Data", "names-male.json"}, {"data", "names-male"},   {"Data", "../secret"},
        {"Data/..", "secret"},       {"", "secret/../readme"}, {"Data", "linked"},
        {"Data", ".hidden"},         {".git", "config"},       {"Data/.cache", "stale"},
        {"UI", "Menus/Intro"},       {"Sounds", ""},           {"/", "readme"},
    };
    for (const auto& [category, name] : misses) {
        EXPECT_FALSE(index.Find(category, name).has_value()) << category << " " << name;
    }
    EXPECT_FALSE(index.ReadText("Data", "../secret"));
}

TEST_F(ContentIndexTest, DuplicateNamesKeepOneFileAndWarn) {
    // Both files reduce to the name "countries" in "Data"; the .json one is kept and a single
    // warning is logged.
    Put("Data/countries.txt", "duplicate");
    LogCapture log;
    const ContentIndex index(root);
    EXPECT_EQ(index.Find("Data", "countries"), root / "Data" / "countries.json");
    EXPECT_EQ(log.Count(LogLevel::Warning, "exists twice"), 1);
}

TEST_F(ContentIndexTest, NotesBesideTheDataAreNotContent) {
    // Here countries.md shares its name with countries.json, yet no warning may appear, because
    // .md files are left out before names can clash.
    Put("Data/countries.md", "# What the country list holds");
    Put("Data/about.md", "notes");
    LogCapture log;
    const ContentIndex index(root);
    EXPECT_EQ(index.Find("Data", "countries"), root / "Data" / "countries.json");
    EXPECT_FALSE(index.Find("Data", "about").has_value());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    // The same rules are then checked against the real content folder, which must hold no
    // duplicate names.
    LogCapture shipped;
    const ContentIndex builtIn(ContentIndex::DefaultRoot());
    EXPECT_TRUE(builtIn.Find("templates", "TuningCurves").has_value());
    EXPECT_EQ(builtIn.Find("templates", "TuningCurves")->extension(), ".json");
    EXPECT_EQ(shipped.Count(LogLevel::Warning, "exists twice"), 0);
}

TEST_F(ContentIndexTest, MissingRootGivesAnEmptyIndex) {
    LogCapture log;
    // A missing root is not an error for the caller: construction succeeds, lookups miss and one
    // warning is logged.
    const ContentIndex index(root / "absent");
    EXPECT_TRUE(index.Categories().empty());
    EXPECT_FALSE(index.Find("Data", "countries").has_value());
    EXPECT_EQ(log.Count(LogLevel::Warning, "does not exist"), 1);
}

TEST_F(ContentIndexTest, DefaultRootFollowsTheEnvironment) {
    // The variable, when set, replaces the built-in location, so the test accepts whichever setup
    // it is run in.
    const char* configured = std::getenv("TAVRIN_CONTENT_DIR");
    if (configured) {
        EXPECT_EQ(ContentIndex::DefaultRoot(), fs::path(configured));
    } else {
        // The checkout's own content folder.
        EXPECT_EQ(ContentIndex::DefaultRoot(),
                  TestFixturesDir().parent_path().parent_path() / "content");
    }
    EXPECT_EQ(ContentIndex::Instance().Root(), ContentIndex::DefaultRoot());
}

}  // namespace
