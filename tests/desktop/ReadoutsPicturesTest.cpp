// The riders list, the live metrics and the name tags drawn in a real window (SDL's offscreen
// driver with Mesa's software renderer) during a race: each is drawn where the layout puts
// it, which the pictures show by differing there, and only there, from the same paused frame
// with that part switched off. TAVRIN_KEEP_SHOTS names a folder to keep the pictures in. The
// field is 24 riders, small enough for the test run; TAVRIN_PICTURE_RIDERS=150 draws the
// game's full field (minutes under the sanitizers). The window is 960x540, or the size
// TAVRIN_PICTURE_SIZE names (1920x1080, say).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "OffscreenRace.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Menus/UIIngameRidersMenu.h"
#include "Scripts/UI/UINametag.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Services/FileSystem.h"
#include "support/TestMapRecords.h"

using namespace Engine;

namespace {

constexpr float Frame = OffscreenRace::Frame;
constexpr int RidersPerTeam = 6;

// The window's size: 960x540 unless TAVRIN_PICTURE_SIZE says another, such as 1920x1080.
std::pair<int, int> WindowSize() {
    const char* asked = std::getenv("TAVRIN_PICTURE_SIZE");
    int width = 0, height = 0;
    if (asked == nullptr || std::sscanf(asked, "%dx%d", &width, &height) != 2 || width < 320 ||
        height < 180 || width > 7680 || height > 4320)
        return {960, 540};
    return {width, height};
}

int Riders() {
    const char* asked = std::getenv("TAVRIN_PICTURE_RIDERS");
    const int riders = asked ? std::atoi(asked) : 24;
    return std::max(RidersPerTeam * 2, riders - riders % RidersPerTeam);
}

// Where an interface object is drawn, in screen pixels from the bottom left.
Rect Pixels(const GameObject& object) {
    const Rect r = RectTransform::CanvasRectOf(object);
    const float s = Canvas::RootOf(object)->ScaleFactor();
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

// The share of pixels inside `r` that differ between two pictures of one size.
float DifferingShare(const Png::Image& a, const Png::Image& b, const Rect& r) {
    int differing = 0, total = 0;
    for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y + r.height) - 1; ++y) {
        for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x + r.width) - 1; ++x) {
            if (x < 0 || y < 0 || x >= a.width || y >= a.height)
                continue;
            ++total;
            differing += Pictures::At(a, x, y) == Pictures::At(b, x, y) ? 0 : 1;
        }
    }
    return total > 0 ? static_cast<float>(differing) / static_cast<float>(total) : 0.0f;
}

// The smallest rectangle holding every pixel inside `r` that differs between two pictures;
// empty (zero width) when none does.
Rect DifferingBounds(const Png::Image& a, const Png::Image& b, const Rect& r) {
    int left = a.width, right = -1, bottom = a.height, top = -1;
    for (int y = std::max(0, static_cast<int>(r.y));
         y < std::min(a.height, static_cast<int>(r.y + r.height)); ++y) {
        for (int x = std::max(0, static_cast<int>(r.x));
             x < std::min(a.width, static_cast<int>(r.x + r.width)); ++x) {
            if (Pictures::At(a, x, y) == Pictures::At(b, x, y))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    if (right < 0)
        return {r.x, r.y, 0, 0};
    return {static_cast<float>(left), static_cast<float>(bottom),
            static_cast<float>(right - left + 1), static_cast<float>(top - bottom + 1)};
}

int PureWhitePixels(const Png::Image& image, const Rect& r) {
    int white = 0;
    for (int y = std::max(0, static_cast<int>(r.y));
         y < std::min(image.height, static_cast<int>(r.y + r.height)); ++y)
        for (int x = std::max(0, static_cast<int>(r.x));
             x < std::min(image.width, static_cast<int>(r.x + r.width)); ++x)
            white += Pictures::At(image, x, y) == Pictures::Rgb{255, 255, 255} ? 1 : 0;
    return white;
}

GameObject& Part(const std::string& path) {
    Transform* found = GameUI::Instance()->transform->Find(path);
    if (found == nullptr)
        throw std::runtime_error("no " + path);
    return *found->gameObject;
}

void Keep(const char* name, const Png::Image& picture) {
    if (const char* keep = std::getenv("TAVRIN_KEEP_SHOTS"))
        FileSystem::WriteFile(std::string(keep) + "/" + name + ".png",
                              Png::Encode(picture).Value());
}

// The screens show their panels again each frame, so a panel is left out by switching it off.
void SetActive(const char* path, bool active) {
    if (Transform* found = GameUI::Instance()->transform->Find(path))
        found->gameObject->SetActive(active);
}

TEST(ReadoutsPictures, TheListMetricsAndNameTagsAreDrawnWhereTheLayoutSays) {
    OffscreenRace race;
    const auto [width, height] = WindowSize();
    if (!race.Open(width, height))
        GTEST_SKIP() << "no OpenGL can be had here: " << race.error;
    ASSERT_TRUE(race.Load(Riders() / RidersPerTeam, RidersPerTeam)) << race.error;
    Runtime* runtime = race.runtime.get();
    DesktopBackEnd* backEnd = race.backEnd.get();
    World& world = *World::Instance();
    const std::shared_ptr<Kelm::SessionRacing> session = race.session;
    GameUI::Instance()->ShowMenuImmediate(UIIngameMenu::MenuName);
    world.RollOut();
    ASSERT_TRUE(race.RideUntil([&] { return session->AllRidersRolledOut(); }, 120));
    UIIngameRidersMenu& list = *UIIngameRidersMenu::Instance();
    ASSERT_EQ(list.RowCount(), static_cast<std::size_t>(Riders()));
    // Watch a team rider: the metrics show and the cameras follow him into the field.
    const auto row = list.uiItemsSimplexSortedShowingOnly.front();
    ASSERT_TRUE(row->row->GetComponent<Button>()->Press());
    runtime->Step(Frame * 60);
    world.Pause();
    runtime->Step(Frame * 4);

    const auto take = [&](const char* name) {
        backEnd->CaptureNextFrame();
        runtime->Step(Frame);
        std::optional<Png::Image> picture = backEnd->TakeCapture();
        if (picture)
            Keep(name, *picture);
        return picture;
    };
    const std::optional<Png::Image> shown = take("readouts");
    ASSERT_TRUE(shown);
    EXPECT_GT(Pictures::ColourCount(*shown), 10u) << "not blank";

    // The list: every shown row (as far as the panel reaches) is drawn at its place.
    SetActive("Ingame/RidersList", false);
    const std::optional<Png::Image> noList = take("readouts-without-list");
    SetActive("Ingame/RidersList", true);
    ASSERT_TRUE(noList);
    ASSERT_EQ(list.uiItemsSimplexSortedShowingOnly.size(), static_cast<std::size_t>(RidersPerTeam));
    Rect rowsArea = Pixels(*list.uiItemsSimplexSortedShowingOnly.front()->row);
    for (const auto& r : list.uiItemsSimplexSortedShowingOnly) {
        const Rect rowRect = Pixels(*r->row);
        EXPECT_GT(DifferingShare(*shown, *noList, rowRect), 0.5f) << r->player->rider->id;
        const float top = std::max(rowsArea.y + rowsArea.height, rowRect.y + rowRect.height);
        rowsArea.y = std::min(rowsArea.y, rowRect.y);
        rowsArea.height = top - rowsArea.y;
    }
    const Rect listRect = Pixels(*list.gameObject);
    const Rect belowList{listRect.x, listRect.y - 60, listRect.width, 50};
    EXPECT_LT(DifferingShare(*shown, *noList, belowList), 0.05f) << "nothing else changed";

    // The metrics panel above it.
    SetActive("Ingame/Metrics", false);
    const std::optional<Png::Image> noMetrics = take("readouts-without-metrics");
    SetActive("Ingame/Metrics", true);
    ASSERT_TRUE(noMetrics);
    const Rect metrics = Pixels(*GameUI::Instance()->transform->Find("Ingame/Metrics")->gameObject);
    EXPECT_GT(DifferingShare(*shown, *noMetrics, metrics), 0.5f);
    EXPECT_GT(metrics.y, listRect.y + listRect.height - 1) << "the list sits below the metrics";

    // The name tags: each one showing is drawn over its rider as the camera sees him.
    SetActive("Ingame/Widgets", false);
    const std::optional<Png::Image> noTags = take("readouts-without-tags");
    SetActive("Ingame/Widgets", true);
    ASSERT_TRUE(noTags);
    const Camera& camera = *CameraManager::Instance()->masterCamera;
    int tagsChecked = 0;
    for (const auto& p : session->players) {
        const auto* tag = dynamic_cast<const UINametag*>(p->Nametag.Get());
        ASSERT_NE(tag, nullptr);
        // Shown: the watched rider's always, the others while near enough to the camera.
        const bool showing = tag->ActivePlayer() || tag->canvasGroup->alpha >= 0.5f;
        if (!showing || tag->gameObject->GetComponent<CanvasGroup>()->alpha < 1.0f)
            continue;
        const Vector3 head = camera.WorldToScreenPoint(p->transform->Position());
        if (head.z <= 0 || head.x < 0 || head.y < 0 || head.x >= shown->width ||
            head.y >= shown->height)
            continue;
        const Rect r = Pixels(*tag->gameObject);
        EXPECT_GT(DifferingShare(*shown, *noTags, r), 0.3f) << p->rider->id;
        EXPECT_NEAR(r.x + r.width / 2, head.x, r.width) << "over its rider";
        EXPECT_GT(r.y + r.height, head.y) << "above the rider's feet";
        ++tagsChecked;
    }
    EXPECT_GT(tagsChecked, 0) << "some name tags are in view";

    // The watched rider's tag: its name, drawn at the size the tag shows, sits between the
    // flag and the tag's right end and is as wide as it measures.
    const UINametag* watched = nullptr;
    for (const auto& p : session->players)
        if (const auto* tag = dynamic_cast<const UINametag*>(p->Nametag.Get());
            tag != nullptr && tag->ActivePlayer())
            watched = tag;
    ASSERT_NE(watched, nullptr);
    Text& name = *watched->nametag;
    name.SetEnabled(false);
    const std::optional<Png::Image> noName = take("readouts-without-name");
    name.SetEnabled(true);
    ASSERT_TRUE(noName);
    const Rect tagRect = Pixels(*watched->gameObject);
    const Rect drawnName = DifferingBounds(*shown, *noName, tagRect);
    ASSERT_GT(drawnName.width, 0) << "the name is drawn";
    const Transform* flag = watched->transform->Find("Panel/Flag");
    ASSERT_NE(flag, nullptr);
    const Rect flagRect = Pixels(*flag->gameObject);
    EXPECT_GE(drawnName.x, flagRect.x + flagRect.width) << "the name starts right of the flag";
    EXPECT_LE(drawnName.x + drawnName.width, tagRect.x + tagRect.width) << "and ends in the tag";
    const Rect nameRect = Pixels(*name.gameObject);
    const float shownScale = nameRect.height / name.GetRectTransform()->Height();
    const float measured = name.PreferredTextWidth() * shownScale;
    EXPECT_NEAR(drawnName.width, measured, std::max(3.0f, measured * 0.1f))
        << "drawn as wide as it measures";
    EXPECT_LE(drawnName.height, name.fontSize * shownScale + 1) << "glyphs at the shown size";

    // Every row draws its w/kg as text: nothing else (such as the hidden row template)
    // paints white boxes over it.
    for (const auto& r : list.uiItemsSimplexSortedShowingOnly) {
        const Transform* wpkg = r->row->transform.Find("WPKG");
        ASSERT_NE(wpkg, nullptr);
        EXPECT_EQ(PureWhitePixels(*shown, Pixels(*wpkg->gameObject)), 0) << r->player->rider->id;
    }

    // The metrics: the speed ends left of the Climbed column, the climb left of the gradient,
    // and the widest values they show fit their columns.
    const char* columns[] = {"Speed", "Elevation", "Gradient"};
    for (int i = 0; i < 2; ++i) {
        GameObject& number = Part(std::string("Ingame/Metrics/") + columns[i] + "/Number");
        number.SetActive(false);
        const std::optional<Png::Image> noNumber = take("readouts-without-number");
        number.SetActive(true);
        ASSERT_TRUE(noNumber);
        const Rect drawn = DifferingBounds(*shown, *noNumber, metrics);
        const Rect next = Pixels(Part(std::string("Ingame/Metrics/") + columns[i + 1]));
        ASSERT_GT(drawn.width, 0) << columns[i];
        // A visible space between the columns, not just no overlap.
        EXPECT_LT(drawn.x + drawn.width + 2, next.x)
            << columns[i] << " runs into " << columns[i + 1];
    }
    const std::u32string widest[] = {U"99 km/h", U"9999 m", U"-25%"};
    for (int i = 0; i < 3; ++i) {
        const Text& number =
            *Part(std::string("Ingame/Metrics/") + columns[i] + "/Number").GetComponent<Text>();
        const float room = i < 2 ? Part(std::string("Ingame/Metrics/") + columns[i + 1])
                                           .GetComponent<RectTransform>()
                                           ->anchoredPosition.x -
                                       Part(std::string("Ingame/Metrics/") + columns[i])
                                           .GetComponent<RectTransform>()
                                           ->anchoredPosition.x
                                 : Part("Ingame/Metrics").GetComponent<RectTransform>()->Width() -
                                       Part(std::string("Ingame/Metrics/") + columns[i])
                                           .GetComponent<RectTransform>()
                                           ->anchoredPosition.x;
        EXPECT_LT(number.ResolvedFont()->MeasureWidth(widest[i], number.fontSize) + 8, room)
            << columns[i];
    }
    EXPECT_LE(world.NametagsShowing, World::NametagsShownMax);

    // The top bar leaves the panels at its sides whole: each label of the metrics draws as
    // wide as it measures (the bar once cut "Gradient" to "Grad"), and neither the metrics
    // nor the race panel under the bar's right end meets the bar.
    const Rect bar = Pixels(Part("Ingame/Commands/SlidingPanel"));
    const auto overlaps = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    };
    EXPECT_FALSE(overlaps(bar, metrics)) << "the bar covers the metrics";
    EXPECT_FALSE(overlaps(bar, Pixels(Part("Ingame/Race")))) << "the bar meets the race panel";
    // The front group's distance is written inside its box, under its label.
    const Rect front = Pixels(Part("Ingame/Race/Front"));
    const Rect frontDistance = Pixels(Part("Ingame/Race/Front/Distance"));
    EXPECT_GE(frontDistance.x, front.x);
    EXPECT_GE(frontDistance.y, front.y);
    EXPECT_LE(frontDistance.x + frontDistance.width, front.x + front.width);
    EXPECT_LE(frontDistance.y + frontDistance.height, front.y + front.height);
    EXPECT_FALSE(overlaps(frontDistance, Pixels(Part("Ingame/Race/Front/GroupBg"))));
    // So do the units of the output section, which the elevation graph once covered. The
    // labels' rectangles do not meet, so one picture without them all shows each.
    const auto drawnWhere = [&](Component& part, const Rect& within) {
        part.SetEnabled(false);
        const std::optional<Png::Image> without = take("readouts-without-part");
        part.SetEnabled(true);
        return without ? DifferingBounds(*shown, *without, within) : Rect{};
    };
    const char* labels[] = {"Time/Label",          "Distance/Label", "Speed/Label",
                            "Elevation/Label",     "Gradient/Label", "Output/CadenceUnit",
                            "Output/HeartrateUnit"};
    const auto labelAt = [](const char* path) -> Text& {
        return *Part(std::string("Ingame/Metrics/") + path).GetComponent<Text>();
    };
    for (const char* path : labels)
        labelAt(path).SetEnabled(false);
    const std::optional<Png::Image> noLabels = take("readouts-without-labels");
    for (const char* path : labels)
        labelAt(path).SetEnabled(true);
    ASSERT_TRUE(noLabels);
    for (const char* path : labels) {
        const Text& label = labelAt(path);
        const Rect labelRect = Pixels(*label.gameObject);
        const Rect drawn = DifferingBounds(
            *shown, *noLabels,
            {labelRect.x - 2, labelRect.y - 2, labelRect.width + 4, labelRect.height + 4});
        const float labelScale = labelRect.height / label.GetRectTransform()->Height();
        const float measuredLabel = label.PreferredTextWidth() * labelScale;
        EXPECT_NEAR(drawn.width, measuredLabel, std::max(3.0f, measuredLabel * 0.1f)) << path;
    }

    // The elevation graph draws its profile inside its own rectangle, in its colours, and
    // meets no other part of the output section.
    GameObject& graphObject = Part("Ingame/Metrics/Output/ElevationGraph");
    const Rect graphRect = Pixels(graphObject);
    const Rect graphDrawn = drawnWhere(*graphObject.GetComponent<ElevationProfileGraph>(), metrics);
    ASSERT_GT(graphDrawn.width, 0) << "the profile is drawn";
    EXPECT_GE(graphDrawn.x, graphRect.x - 1);
    EXPECT_GE(graphDrawn.y, graphRect.y - 1);
    EXPECT_LE(graphDrawn.x + graphDrawn.width, graphRect.x + graphRect.width + 1);
    EXPECT_LE(graphDrawn.y + graphDrawn.height, graphRect.y + graphRect.height + 1);
    EXPECT_EQ(PureWhitePixels(*shown, graphRect), 0) << "a white band";
    for (const char* other : {"Gauge", "Power", "Cadence", "CadenceUnit", "Heartrate",
                              "HeartrateUnit", "Compass", "WindDisc", "Wind"})
        EXPECT_FALSE(
            overlaps(graphRect, Pixels(Part(std::string("Ingame/Metrics/Output/") + other))))
            << other;
    // The wind speed is written clear of the compass and the wind disc.
    const Rect windDrawn =
        drawnWhere(*Part("Ingame/Metrics/Output/Wind/Speed").GetComponent<Text>(), metrics);
    ASSERT_GT(windDrawn.width, 0) << "the wind speed is drawn";
    for (const char* disc : {"Compass", "WindDisc"})
        EXPECT_FALSE(
            overlaps(windDrawn, Pixels(Part(std::string("Ingame/Metrics/Output/") + disc))))
            << disc;

    // The gauge, the compass and the wind disc are round pictures, not squares: switched off,
    // each changes the picture on its rim and never in the corners of its rectangle.
    const char* rounds[] = {"Gauge", "Compass", "WindDisc"};
    const auto roundAt = [](const char* name) -> GameObject& {
        return Part(std::string("Ingame/Metrics/Output/") + name);
    };
    for (const char* round : rounds)
        roundAt(round).GetComponent<Image>()->SetEnabled(false);
    const std::optional<Png::Image> noDials = take("readouts-without-dials");
    for (const char* round : rounds)
        roundAt(round).GetComponent<Image>()->SetEnabled(true);
    ASSERT_TRUE(noDials);
    for (const char* round : rounds) {
        const Rect r = Pixels(roundAt(round));
        EXPECT_EQ(Pictures::Differing(
                      *shown, *noDials, r,
                      [](float u, float v) { return std::abs(u) > 0.85f && std::abs(v) > 0.85f; }),
                  0)
            << round << " fills its corners";
        EXPECT_GT(Pictures::Differing(*shown, *noDials, r,
                                      [](float u, float v) {
                                          const float d = std::hypot(u, v);
                                          return d > 0.8f && d < 0.95f;
                                      }),
                  0)
            << round << " has no rim";
    }

    // The watched rider's energy ring is a ring, hollow and empty in the corners, and it
    // empties with his energy: with three quarters left it runs clockwise from the top to
    // the left and leaves the upper left quarter empty.
    ASSERT_TRUE(watched->radialTank && watched->engine);
    Image& ring = *watched->radialTank.Get();
    const Rect ringRect = Pixels(*ring.gameObject);
    RiderEngine& energy = *watched->engine.Get();
    const float tankBefore = energy.tank;
    const auto ringDrawn = [&](float tank, const char* name) {
        energy.tank = tank;
        runtime->Step(Frame);
        const std::optional<Png::Image> withRing = take(name);
        ring.SetEnabled(false);
        const std::optional<Png::Image> withoutRing = take("readouts-without-ring");
        ring.SetEnabled(true);
        return std::make_pair(*withRing, *withoutRing);
    };
    const auto shots = ringDrawn(0.75f, "readouts-ring");
    const Png::Image &withRing = shots.first, &noRing = shots.second;
    energy.tank = tankBefore;
    EXPECT_EQ(Pictures::Differing(withRing, noRing, ringRect,
                                  [](float u, float v) { return std::hypot(u, v) < 0.5f; }),
              0)
        << "the ring is hollow";
    EXPECT_EQ(Pictures::Differing(
                  withRing, noRing, ringRect,
                  [](float u, float v) { return std::abs(u) > 0.8f && std::abs(v) > 0.8f; }),
              0)
        << "the ring is no square";
    const auto quarter = [&](bool right, bool top) {
        return Pictures::Differing(withRing, noRing, ringRect, [right, top](float u, float v) {
            return (right ? u > 0.15f : u < -0.15f) && (top ? v > 0.15f : v < -0.15f);
        });
    };
    EXPECT_GT(quarter(true, true), 0) << "from the top to the right";
    EXPECT_GT(quarter(true, false), 0) << "on to the bottom";
    EXPECT_GT(quarter(false, false), 0) << "on to the left";
    EXPECT_EQ(quarter(false, true), 0) << "the last quarter is spent";

    // A filter that passes nobody (the player's team not in the race) takes the rows away
    // and leaves the filter buttons, the player's way to list the field again.
    Kelm::PlayerData& player = *Vendor::Instance()->myPlayerData;
    const std::string ownTeam = player.campaign.teamId;
    player.campaign.teamId = "a-team-not-in-this-race";
    list.SetFilter(RidersMenuFilter::Team);
    runtime->Step(Frame * 2);
    EXPECT_TRUE(list.uiItemsSimplexSortedShowingOnly.empty());
    const std::optional<Png::Image> noRows = take("readouts-no-rows");
    SetActive("Ingame/RidersList/RidersFilter", false);
    const std::optional<Png::Image> noRowsNoFilter = take("readouts-no-rows-without-filter");
    SetActive("Ingame/RidersList/RidersFilter", true);
    player.campaign.teamId = ownTeam;
    list.SetFilter(RidersMenuFilter::Team);
    ASSERT_TRUE(noRows && noRowsNoFilter);
    for (const char* button : {"ButtonTeam", "ButtonAll"})
        EXPECT_GT(
            DifferingShare(*noRows, *noRowsNoFilter,
                           Pixels(Part(std::string("Ingame/RidersList/RidersFilter/") + button))),
            0.5f)
            << button << " is drawn";
    EXPECT_LT(DifferingShare(*noRows, *noList, rowsArea), 0.05f) << "no row is drawn";
}

}  // namespace
