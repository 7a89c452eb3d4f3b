#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>

#include "Pictures.h"
#include "engine/Services/FileSystem.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

// `tavrin --screenshot` as the player would run it, under SDL's offscreen driver and under a
// virtual X server. The start screen: its backdrop, and its title in the middle above centre.
struct Screenshot : ::testing::TestWithParam<const char*> {
    TempDir folder;

    // The exit status of the game; 3 when it found no OpenGL at all.
    int Run(const std::string& launcher, const std::filesystem::path& png) {
        const std::string command = launcher + " '" TAVRIN_APP_PATH "' --screenshot '" +
                                    png.string() + "' --frames 20 > '" +
                                    (folder / "log.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_P(Screenshot, ShowsTheStartScreen) {
    const std::string launcher = GetParam();
    if (launcher.find("xvfb-run") != std::string::npos &&
        std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup-deps.sh installs it)";
    setenv("TAVRIN_DATA_DIR", (folder / "data").c_str(), 1);
    const auto png = folder / "start.png";
    const int status = Run(launcher, png);
    auto log = FileSystem::ReadText(folder / "log.txt");
    if (status == 3)
        GTEST_SKIP() << "no OpenGL can be had: " << (log ? log.Value() : "");
    ASSERT_EQ(status, 0) << (log ? log.Value() : "");
    auto bytes = FileSystem::ReadFile(png);
    ASSERT_TRUE(bytes) << bytes.Error();
    auto image = Png::Decode(bytes.Value());
    ASSERT_TRUE(image) << image.Error();
    const Png::Image& picture = image.Value();
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);
    EXPECT_GT(Pictures::ColourCount(picture), 10u) << "not blank";
    // The backdrop "#1B2733" fills the corners.
    EXPECT_EQ(Pictures::At(picture, 4, 4), (Pictures::Rgb{0x1B, 0x27, 0x33}));
    EXPECT_EQ(Pictures::At(picture, 1275, 715), (Pictures::Rgb{0x1B, 0x27, 0x33}));
    // The title: 1200 x 200 canvas units, 120 above the centre, at 2/3 scale on 1280 x 720.
    const Rect title{640 - 400, 440 - 66, 800, 133};
    const auto range = Pictures::Inside(picture, title, {0x1B, 0x27, 0x33});
    EXPECT_LT(range.darkest, 60);
    EXPECT_GT(range.brightest, 200);
    EXPECT_GT(range.differing, 2000) << "letters drawn";
    const auto below = Pictures::Inside(picture, {240, 40, 800, 200}, {0x1B, 0x27, 0x33});
    EXPECT_EQ(below.differing, 0) << "nothing else on the screen";
}

INSTANTIATE_TEST_SUITE_P(Drivers, Screenshot,
                         ::testing::Values("env SDL_VIDEODRIVER=offscreen",
                                           "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 "
                                           "1280x720x24'"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "Offscreen" : "VirtualX");
                         });

}  // namespace
