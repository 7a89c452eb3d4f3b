// The base scene's sounds as the game loads it: the interface's click on its own sound source,
// and the volume levels, applied when they change and by one Audio only.
#include <gtest/gtest.h>

#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Presentation/Audio.h"
#include "Scripts/UI/GameUI.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Services/ContentIndex.h"
#include "engine/UI/UI.h"
#include "support/UITestHarness.h"

using namespace Engine;

namespace {

class InterfaceSound : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.Scenes().IndexContentFolder(ContentIndex::DefaultRoot());
        ASSERT_TRUE(runtime.Scenes().LoadScene("Game"));
        ui = harness.Find("GameUI").GetComponent<GameUI>().Get();
        ASSERT_NE(ui, nullptr);
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime.Destroy(*assets);
        runtime.Step();
    }
    void TearDown() override {
        Audio::Volume = 1.0f;
        Audio::VolumeMusic = 0.0f;
    }

    Runtime runtime;
    UITestHarness harness{runtime};
    GameUI* ui = nullptr;
};

TEST_F(InterfaceSound, AButtonOfTheInterfaceClicksOnceOnTheInterfacesOwnSource) {
    AudioSource& source = harness.Get<AudioSource>("Game/Audio");
    ui->Notice("Saved");
    harness.AdvanceSeconds(0.5f);
    ASSERT_TRUE(harness.Tap("GameUI/Notice/Panel/OK"));
    EXPECT_EQ(source.oneShots, 1);
    EXPECT_EQ(source.lastClip, "Click");
    const std::vector<AudioSource::OneShot> played = source.TakeOneShots();
    ASSERT_EQ(played.size(), 1u);
    ASSERT_TRUE(played[0].clip);
    // A click is short: well under a tenth of a second.
    EXPECT_GT(played[0].clip->Length(), 0.01f);
    EXPECT_LT(played[0].clip->Length(), 0.1f);
    // Pooled: the next click plays the same clip.
    ui->Click();
    EXPECT_EQ(source.TakeOneShots().at(0).clip, played[0].clip);
}

TEST_F(InterfaceSound, LevelsAreAppliedWhenTheyChangeAndNotEveryFrame) {
    // Whatever an earlier test left, the levels start known.
    Audio::Volume = 1.0f;
    Audio::VolumeMusic = 1.0f;
    runtime.Step();
    Audio* audio = Audio::Instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->musicMixer, Audio::MusicMixer());
    EXPECT_EQ(audio->musicMixer->name, "Music");
    const int applied = audio->Applications();
    for (int frame = 0; frame < 5; ++frame)
        runtime.Step();
    EXPECT_EQ(audio->Applications(), applied) << "nothing changed";

    Audio::VolumeMusic = 0.5f;
    Audio::Volume = 0.75f;
    runtime.Step();
    EXPECT_EQ(audio->Applications(), applied + 2);
    float decibels = 0;
    ASSERT_TRUE(Audio::MusicMixer()->GetFloat("Volume", decibels));
    EXPECT_FLOAT_EQ(decibels, -18.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.75f);

    // A paused ride silences the listener; resuming gives it its level back at once.
    Audio::Mute();
    EXPECT_TRUE(AudioListener::pause);
    AudioListener::volume = 0.2f;  // as if something else had touched it
    Audio::ResetVolume();
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.75f);
}

TEST_F(InterfaceSound, ASecondAudioDestroysItsOwnObject) {
    Audio* first = Audio::Instance();
    Handle<GameObject> copy = runtime.CreateObject("SecondAudio");
    copy->AddComponent<Audio>();
    runtime.Step();
    EXPECT_FALSE(copy.Alive());
    EXPECT_EQ(Audio::Instance(), first);
}

}  // namespace
