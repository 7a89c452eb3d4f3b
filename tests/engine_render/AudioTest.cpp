/*
 * Checks sound without an audio device: WAV bytes are built in memory, decoded into samples,
 * turned into clips and put on a source whose play time advances with the runtime's 60 frames a
 * second. Volume is then read back as one product of the source, its mixer, the listener and the
 * distance between them. One-shot sounds are queued on the source until a player takes them.
 * Broken byte streams must be refused by the decoder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/Audio/AudioDecoder.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Audio/AudioMixer.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Engine.h"

using namespace Engine;

namespace {

// A mono 16-bit WAV of `frames` samples at 8000 Hz.
std::vector<std::uint8_t> Wav(std::uint32_t frames, std::uint32_t dataLengthField = 0) {
    // Two bytes per sample, as there is one channel of 16 bits. A nonzero `dataLengthField` is
    // written in place of the true size, to make a header that lies about its data.
    const std::uint32_t dataBytes = frames * 2;
    std::vector<std::uint8_t> out;
    // Copies exactly four characters, so a tag must be four long; this is why "fmt " ends in a
    // space.
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    // WAV numbers are little-endian; shifting the lowest byte out first gives that order whatever
    // the machine's own is.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    text("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    // The format fields in order: PCM, one channel, 8000 samples a second, 8000 * 2 = 16000 bytes
    // a second, 2 bytes per frame, 16 bits per sample.
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    text("data");
    u32(dataLengthField ? dataLengthField : dataBytes);
    // Even samples are -16384 and odd ones 16384, half of the 16-bit range, so sample 1 decodes to
    // 16384 / 32768 = 0.5.
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(i % 2 ? 16384 : -16384));
    return out;
}

// The gain is 10^(dB / 20): -20 gives 0.1 and 6.0206 doubles. Zero has no logarithm, so silence is
// turned into a floor of -80 instead of minus infinity.
TEST(Mixer, DecibelsToLinear) {
    struct Case {
        float decibels;
        float linear;
    };
    const Case cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {6.0206f, 2}, {-80, 0}, {-200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decibels);
        EXPECT_NEAR(AudioMixer::DecibelsToLinear(c.decibels), c.linear, 1e-4f);
    }
    EXPECT_NEAR(AudioMixer::LinearToDecibels(0.1f), -20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(AudioMixer::LinearToDecibels(0.0f), -80.0f);
}

TEST(Mixer, ExposesOnlyVolume) {
    AudioMixer mixer;
    EXPECT_TRUE(mixer.SetFloat("Volume", -20.0f));
    EXPECT_NEAR(mixer.Gain(), 0.1f, 1e-5f);
    EXPECT_FALSE(mixer.SetFloat("Pitch", 1.0f));
    // NaN must be turned away before it is stored; the value read back below is still the -20 set
    // first.
    EXPECT_FALSE(mixer.SetFloat("Volume", NAN));
    float value = 0;
    EXPECT_TRUE(mixer.GetFloat("Volume", value));
    EXPECT_FLOAT_EQ(value, -20.0f);
}

TEST(Sound, SourcePlaysStopsAndMixesItsVolume) {
    Runtime runtime;
    auto source = runtime.CreateObject("Wind")->AddComponent<AudioSource>();
    auto decoded = AudioDecoder::Decode(Wav(8000));  // one second
    ASSERT_TRUE(decoded) << decoded.Error();
    EXPECT_EQ(decoded.Value().channels, 1);
    EXPECT_EQ(decoded.Value().samples.size(), 8000u);
    EXPECT_NEAR(decoded.Value().samples[1], 0.5f, 1e-3f);
    source->clip = AudioClip::FromSound("Wind", std::move(decoded).Value());
    source->Play();
    runtime.RunFrames(30);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->time, 0.5f, 1e-3f);
    // 61 frames in total, one past the clip's single second.
    runtime.RunFrames(31);
    EXPECT_FALSE(source->IsPlaying()) << "stops at its end";
    source->loop = true;
    source->pitch = 2.0f;
    source->Play();
    // 45 frames are 0.75 s, or 1.5 s of sound at pitch 2; less one full length, that leaves 0.5.
    runtime.RunFrames(45);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->time, 0.5f, 1e-3f) << "wraps around at double speed";

    source->volume = 0.5f;
    source->outputAudioMixerGroup = std::make_shared<AudioMixer>();
    source->outputAudioMixerGroup->SetFloat("Volume", -20.0f);
    // This volume is static and outlives the runtime, so it is put back to 1 after the check; left
    // at 0.5 it would halve the volumes expected by later cases. The product here is 0.5 for the
    // source * 0.1 for the mixer * 0.5 = 0.025.
    AudioListener::volume = 0.5f;
    EXPECT_NEAR(source->EffectiveVolume(), 0.025f, 1e-5f);
    AudioListener::volume = 1.0f;
    source->mute = true;
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.0f);
}

// A clip's length is worked out once, when it is decoded: a clip put on a playing source in
// place of another plays to its own end, and one without a sound stops a source that does
// not loop.
TEST(Sound, AClipReplacedOnASourcePlaysToItsOwnEnd) {
    Runtime runtime;
    auto source = runtime.CreateObject("Wind")->AddComponent<AudioSource>();
    // Gives null when decoding fails, which the assertion on both clips catches before either is
    // used.
    auto clipOf = [](const char* name, std::uint32_t frames) {
        auto decoded = AudioDecoder::Decode(Wav(frames));
        return decoded ? AudioClip::FromSound(name, std::move(decoded).Value()) : nullptr;
    };
    auto second = clipOf("Second", 8000);
    auto quarter = clipOf("Quarter", 2000);
    ASSERT_TRUE(second && quarter);
    EXPECT_FLOAT_EQ(second->Length(), 1.0f);
    EXPECT_FLOAT_EQ(quarter->Length(), 0.25f);
    source->clip = second;
    source->Play();
    runtime.RunFrames(12);  // 0.2 s
    ASSERT_TRUE(source->IsPlaying());
    // The swap keeps the play time of 0.2 s; only the end it is compared with changes.
    source->clip = quarter;
    runtime.RunFrames(2);
    EXPECT_TRUE(source->IsPlaying()) << "0.233 s: short of the new clip's end";
    runtime.RunFrames(2);
    EXPECT_FALSE(source->IsPlaying()) << "0.267 s: past the new clip's end, not the old one's";
    source->clip = second;
    source->loop = true;
    source->Play();
    runtime.RunFrames(12);
    source->clip = quarter;
    // 16 frames are 0.267 s, so the time wraps at 0.25 to about 0.017. Wrapping at the old clip's
    // end would leave it at 0.267.
    runtime.RunFrames(4);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_LT(source->time, 0.05f) << "wrapped at the short clip's end";
    source->loop = false;
    source->clip = AudioClip::FromSound("Silent", {});
    EXPECT_FLOAT_EQ(source->clip->Length(), 0.0f);
    runtime.RunFrames(1);
    EXPECT_FALSE(source->IsPlaying()) << "a clip without a sound has no length to play";
}

// The gain is minDistance / distance, held at 1 inside the minimum distance and cut to 0 from the
// maximum on: 2 / 4 = 0.5 and 2 / 20 = 0.1, but 0 at 60 rather than 0.033. The blend mixes this
// with a plain 1, so 0.5 at a distance of 4 gives 0.5 + 0.25 = 0.75.
TEST(Sound, ASoundOfTheWorldFadesWithItsDistanceFromTheListener) {
    Runtime runtime;
    auto source = runtime.CreateObject("Chain")->AddComponent<AudioSource>();
    source->minDistance = 2.0f;
    source->maxDistance = 60.0f;
    EXPECT_FLOAT_EQ(source->SpatialGain(), 1.0f) << "no listener yet";
    auto ears = runtime.CreateObject("Ears");
    ears->AddComponent<AudioListener>();
    runtime.Step();
    struct Case {
        float blend, distance, gain;
    } cases[] = {
        {1, 1, 1},    {1, 2, 1},  {1, 4, 0.5f},     {1, 20, 0.1f}, {1, 60, 0},
        {1, 1e9f, 0}, {0, 40, 1}, {0.5f, 4, 0.75f}, {2, 4, 0.5f}};  // a blend past 1 counts as 1
    for (const Case& c : cases) {
        source->spatialBlend = c.blend;
        source->transform->SetPosition({0, 0, c.distance});
        EXPECT_NEAR(source->SpatialGain(), c.gain, 1e-5f) << c.blend << " at " << c.distance;
        EXPECT_NEAR(source->EffectiveVolume(), c.gain, 1e-5f);
    }
    // The listener moves with the camera; the sound follows it.
    source->spatialBlend = 1;
    source->transform->SetPosition({0, 0, 20});
    // The distance is now 20 - 16 = 4. No frame runs before the check, so the gain must come from
    // the current positions, not from values kept since the last frame.
    ears->transform.SetPosition({0, 0, 16});
    EXPECT_NEAR(source->SpatialGain(), 0.5f, 1e-5f);
    ears->SetActive(false);
    EXPECT_FLOAT_EQ(source->SpatialGain(), 1.0f) << "no live listener";
}

// A one-shot is only noted on the source; taking the list hands it over and empties it, so a sound
// is not given out twice. A null clip is dropped on the way in.
TEST(Sound, OneShotsWaitForThePlayer) {
    Runtime runtime;
    auto source = runtime.CreateObject("Audio")->AddComponent<AudioSource>();
    auto click = AudioClip::FromSound("Click", {});
    source->PlayOneShot(click, 0.5f);
    source->PlayOneShot(nullptr);
    ASSERT_EQ(source->oneShots, 1);
    auto taken = source->TakeOneShots();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_FLOAT_EQ(taken[0].volumeScale, 0.5f);
    EXPECT_TRUE(source->TakeOneShots().empty());
    // With nobody taking them, requests must not pile up without bound: of the 100 made here, only
    // the maximum is kept.
    for (int i = 0; i < 100; ++i)
        source->PlayOneShot(click);
    EXPECT_EQ(source->TakeOneShots().size(), AudioSource::MaximumPendingOneShots);
}

TEST(Sound, BrokenFilesAreRefused) {
    auto truncated = Wav(100);
    // The cut at 30 bytes falls inside the format chunk, which runs from byte 12 to 36.
    truncated.resize(30);
    EXPECT_FALSE(AudioDecoder::Decode(truncated));
    // These two start like an Ogg and an MP3 file but end right after the marker, so recognising
    // the format is not enough to accept them.
    EXPECT_FALSE(AudioDecoder::Decode(std::vector<std::uint8_t>{'O', 'g', 'g', 'S', 0, 1}));
    EXPECT_FALSE(AudioDecoder::Decode(std::vector<std::uint8_t>{'I', 'D', '3'}));
    // A data length beyond the file is not trusted.
    auto lying = AudioDecoder::Decode(Wav(100, 0x7ffffff0u));
    // Refusing the file is also a valid answer; if it is decoded, the result may hold no more than
    // the 100 samples really present.
    if (lying)
        EXPECT_LE(lying.Value().samples.size(), 100u);
}

}  // namespace
