/*
 * Runs a one-shot and a looping particle system side by side for a fixed number of frames and
 * checks which is still playing.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Render/ParticleSystem.h"

using namespace Engine;

TEST(ParticleSystems, ABurstEndsAfterItsDurationAndALoopGoesOn) {
    Runtime runtime;  // 60 frames a second
    Handle<ParticleSystem> burst = runtime.CreateObject("Burst")->AddComponent<ParticleSystem>();
    burst->duration = 0.5f;
    Handle<ParticleSystem> loop = runtime.CreateObject("Loop")->AddComponent<ParticleSystem>();
    loop->duration = 0.5f;
    loop->loop = true;
    EXPECT_FALSE(burst->IsPlaying());
    burst->Play();
    loop->Play();
    // 20 frames are 0.33 s, inside the 0.5 s duration; the next 20 bring it to 0.67 s, past the
    // end.
    runtime.RunFrames(20);
    EXPECT_TRUE(burst->IsPlaying());
    runtime.RunFrames(20);
    EXPECT_FALSE(burst->IsPlaying());
    EXPECT_TRUE(loop->IsPlaying());
    // Playing again starts over.
    burst->Play();
    EXPECT_TRUE(burst->IsPlaying());
    EXPECT_EQ(burst->ElapsedTime(), 0.0f);
    loop->Stop();
    runtime.RunFrames(1);
    EXPECT_FALSE(loop->IsPlaying());
}
