#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Audio/AudioSource.h"
#include "engine/Desktop/AudioOutput.h"
#include "engine/Engine.h"

using namespace Engine;

namespace {

PcmSound Tone(int frames) {
    PcmSound sound;
    sound.channels = 1;
    sound.frequency = 22050;
    sound.samples.assign(static_cast<std::size_t>(frames), 0.25f);
    return sound;
}

// SDL's dummy sound driver: a real device thread without a sound card.
TEST(AudioOutput, PlaysTheSourcesOfTheModel) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Runtime runtime;
    std::string error;
    auto output = AudioOutput::Open(error);
    if (!output)
        GTEST_SKIP() << "no sound device can be had: " << error;
    auto source = runtime.CreateObject("Wind")->AddComponent<AudioSource>();
    source->clip = AudioClip::FromSound("Wind", Tone(22050));
    source->loop = true;
    source->Play();
    // A second long enough that the device thread cannot have played it out before the count.
    source->PlayOneShot(AudioClip::FromSound("Click", Tone(22050)));
    runtime.Step();
    output->Update();
    EXPECT_EQ(output->VoiceCount(), 2u);
    source->Stop();
    runtime.Step();
    output->Update();
    EXPECT_LE(output->VoiceCount(), 1u) << "the stopped source's voice goes";
    for (int i = 0; i < 100; ++i)
        source->PlayOneShot(AudioClip::FromSound("Click", Tone(10)));
    output->Update();
    EXPECT_LE(output->VoiceCount(), AudioOutput::MaximumVoices);
}

}  // namespace
