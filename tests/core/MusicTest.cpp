// The soundtrack of a booted game: title music at the start screen, songs one after another,
// the podium's own; and the music files themselves through the sound decoder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Scripts/Core/GameBoot.h"
#include "Scripts/Presentation/Audio.h"
#include "Scripts/Presentation/Music.h"
#include "Scripts/World/World.h"
#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioMixer.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Services/ContentIndex.h"

using namespace Engine;

namespace {

// The game is booted once for the whole suite and the runtime is shared, so each test starts from
// the music the one before it left. The first test needs the main title still playing, and the
// second ends that song; the order of the tests matters.
class Soundtrack : public ::testing::Test {
protected:
    static inline std::unique_ptr<Runtime> runtime;
    static void SetUpTestSuite() {
        runtime = std::make_unique<Runtime>();
        if (GameBoot::Boot(*runtime))
            runtime->RunFrames(5);
    }
    static void TearDownTestSuite() { runtime.reset(); }
    // A fatal failure here skips the test body, so Source() can dereference the instance without a
    // check of its own.
    void SetUp() override { ASSERT_NE(Music::Instance(), nullptr) << "the base scene has music"; }

    static AudioSource& Source() { return *Music::Instance()->GetComponent<AudioSource>(); }
    static std::string Playing() { return Source().clip ? Source().clip->name : ""; }
    // Lets the song that plays run out.
    static void EndTheSong() {
        // Jumps to 0.01 s before the end, so that a few frames are enough for the song to finish
        // and the next one to start.
        Source().time = Source().clip->Length() - 0.01f;
        runtime->RunFrames(3);
    }
};

TEST_F(Soundtrack, TheStartScreenOpensOnTheMainTitleSongAndShowingItAgainKeepsIt) {
    EXPECT_EQ(Playing(), "MainTitle");
    EXPECT_TRUE(Source().IsPlaying());
    EXPECT_FLOAT_EQ(Source().volume, 0.1f);
    EXPECT_FALSE(Source().loop);
    EXPECT_EQ(Source().outputAudioMixerGroup, Audio::MusicMixer());
    // The clip's name would be the same after a restart; the serial number tells a song that went
    // on from one that was played again.
    const std::uint64_t serial = Source().PlaySerial();
    // The start screen asks for title music each time it shows.
    for (int shown = 0; shown < 3; ++shown) {
        Music::SetMusicalState(MusicalState::Title);
        runtime->RunFrames(2);
    }
    EXPECT_EQ(Source().PlaySerial(), serial) << "the song went on, never restarted";
    EXPECT_EQ(Playing(), "MainTitle");
}

TEST_F(Soundtrack, AFinishedSongIsFollowedByAnotherOfItsState) {
    EndTheSong();
    const std::string second = Playing();
    EXPECT_TRUE(second == "TitleMorning" || second == "TitleValley") << second;
    EXPECT_TRUE(Source().IsPlaying());
    for (int song = 0; song < 4; ++song) {
        // With the main title out of the choice, two title songs remain, so excluding the last one
        // played makes them alternate.
        const std::string before = Playing();
        EndTheSong();
        EXPECT_NE(Playing(), before) << "never the song that has just ended";
        EXPECT_NE(Playing(), "MainTitle") << "the main title plays once a run";
    }
}

TEST_F(Soundtrack, ThePodiumCutsToItsSongAndLeavingItBringsTitleMusicBack) {
    World& world = *World::Instance();
    world.PodiumActive = true;
    // The music takes up the changed flag within a single frame; nothing calls it directly.
    runtime->RunFrames(1);
    EXPECT_EQ(Playing(), "PodiumFanfare");
    EXPECT_FLOAT_EQ(Source().volume, 0.5f);
    EXPECT_FLOAT_EQ(Source().time, 0.0f) << "from its start, at once";
    world.PodiumActive = false;
    runtime->RunFrames(1);
    EXPECT_TRUE(Playing() == "TitleMorning" || Playing() == "TitleValley") << Playing();
    EXPECT_FLOAT_EQ(Source().volume, 0.1f);
}

// A music setting under 0.05 mutes; above, -36 dB at none up to 0 dB at full.
TEST(MusicLevel, TheMusicSettingInDecibels) {
    // The level is -36 + 36 * setting: 0.05 gives -36 + 1.8 = -34.2 and 0.5 gives -18. The setting
    // 0.05 itself is already audible, while 0.04 drops to the mute level of -80.
    const struct {
        float setting, decibels;
    } cases[] = {{0.0f, -80.0f}, {0.04f, -80.0f}, {0.05f, -34.2f}, {0.5f, -18.0f}, {1.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Audio::MusicDecibels(c.setting), c.decibels, 1e-4f) << c.setting;
}

// Each song of the content decodes to the length the music script made it.
TEST(MusicFiles, EverySongDecodesAtItsLength) {
    ASSERT_NE(AudioClip::decoder, nullptr) << "the sound decoder is linked";
    const struct {
        const char* name;
        float seconds;
    } songs[] = {{"MainTitle", 32.3f},         {"TitleMorning", 29.6f},  {"TitleValley", 29.8f},
                 {"GameplayBreakaway", 30.1f}, {"GameplayClimb", 32.0f}, {"PodiumFanfare", 18.1f}};
    for (const auto& song : songs) {
        SCOPED_TRACE(song.name);
        const auto file = ContentIndex::Instance().Find("music", song.name);
        // A fatal check ends the whole test at the first song that is missing or does not load, so
        // later songs are then not tried; the trace names the song.
        ASSERT_TRUE(file);
        auto clip = AudioClip::LoadResource(*file, song.name);
        ASSERT_TRUE(clip && clip->LoadAudioData());
        EXPECT_NEAR(clip->Length(), song.seconds, 0.1f);
        EXPECT_EQ(clip->Frequency(), 22050);
    }
}

}  // namespace
