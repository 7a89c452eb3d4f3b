// A race with the in-race chat open, in a real window (SDL's offscreen driver with Mesa's
// software renderer): the bubbles are drawn at the bottom left, newest lowest, with their
// texts inside them. TAVRIN_KEEP_SHOTS=DIR keeps the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "OffscreenGame.h"
#include "OffscreenRace.h"
#include "Pictures.h"
#include "Scripts/UI/Ingame/UIIngameChat.h"
#include "Scripts/World/World.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"

using namespace Engine;

namespace {

TEST(ChatPicture, BubblesAreDrawnWithTheirTextsOverTheRace) {
    OffscreenRace race;
    if (!race.Open(960, 540))
        GTEST_SKIP() << "no OpenGL can be had here: " << race.error;
    ASSERT_TRUE(race.Load(2, 2)) << race.error;
    // Just past the countdown: the roll-out card, a menu over the in-race screen, has gone.
    World::Instance()->RollOut();
    race.RideUntil([] { return false; }, 6);
    Runtime& runtime = *race.runtime;
    DesktopBackEnd& backEnd = *race.backEnd;
    const auto take = [&] {
        backEnd.CaptureNextFrame();
        runtime.Step(OffscreenRace::Frame);
        return backEnd.TakeCapture();
    };
    UIIngameChat* chat = UIIngameChat::Instance();
    ASSERT_NE(chat, nullptr);
    World::Instance()->Pause();  // the same road behind both pictures
    const std::optional<Png::Image> before = take();
    chat->AddChatMessage(-1, "Welcome to the group ride, everybody!", false);
    chat->AddChatMessage(-1, "<b>Easy</b> on the climb, please - regroup at the top", false);
    chat->AddChatMessage(-1, "A private word: nice pull on the flat.", true);
    runtime.Step(OffscreenRace::Frame);
    const std::optional<Png::Image> open = take();
    ASSERT_TRUE(before && open);
    if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
        FileSystem::WriteFile(std::string(keep) + "/ride-chat-open.png",
                              Png::Encode(*open).Value());
    EXPECT_GT(Pictures::ColourCount(*open), 10u) << "not blank";

    std::vector<GameObject*> bubbles;
    for (int i = 0; i < chat->transform->ChildCount(); ++i)
        if (GameObject* b = chat->transform->GetChild(i)->gameObject; !b->DestroyQueued())
            bubbles.push_back(b);
    ASSERT_EQ(bubbles.size(), 3u);
    for (GameObject* bubble : bubbles) {
        const Rect r = OffscreenGame::Pixels(*bubble);
        EXPECT_GT(r.x, 0.0f);
        EXPECT_GT(r.y, 0.0f);
        EXPECT_LT(r.x + r.width, open->width * 0.75f) << "the stack keeps to the left";
        // The bubble darkens the road behind it and its text draws inside it.
        EXPECT_GT(Pictures::Differing(*before, *open, r), static_cast<int>(r.width * r.height / 2));
        const Rect text = OffscreenGame::Pixels(*bubble->transform.Find("Message")->gameObject);
        const Pictures::Rgb bubbleColour =
            Pictures::At(*open, static_cast<int>(r.x + 4), static_cast<int>(r.y + r.height / 2));
        EXPECT_GT(Pictures::Inside(*open, text, bubbleColour).differing, 60) << "its text";
    }
}

}  // namespace
