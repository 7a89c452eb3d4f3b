/*
 * Shows a time trial rider's running clock near the finish, with his provisional place, his gap to
 * the fastest result and the result he is up against. Each Update lets FollowRider decide whose
 * data is shown, hides the panel if the rider is not yet in range, then takes a new copy of the
 * sorted results and derives place and gap from it. Clock, gap and place are written every time,
 * the two name blocks only on a change, judged against lastPlayer and lastNearestResult. Those two
 * are therefore updated at the very end.
 */
#include "Scripts/UI/Ingame/UITimesTTMenu.h"

#include <algorithm>

#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/StartPanelLookups.h"
#include "Scripts/UI/Ingame/UIIngameSlider.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIDraggableRect.h"

TAVRIN_REGISTER_COMPONENT(UITimesTTMenu);
TAVRIN_SCREEN_CONTRACT(UITimesTTMenu);

namespace {

// Turns the raw pointer of the lookup into a handle that can be kept between frames; a part that
// is not found gives an empty handle, which the writers test before use.
template <typename T>
Engine::Handle<T> Part(const Engine::GameObject& root, const char* path) {
    T* found = ScreenChildren::Get<T>(root, path);
    return found ? found->template SelfAs<T>() : Engine::Handle<T>();
}

Engine::Handle<Engine::GameObject> Object(const Engine::GameObject& root, const char* path) {
    Engine::GameObject* found = ScreenChildren::Find(root, path);
    return found ? found->Self() : Engine::Handle<Engine::GameObject>();
}

// A null player or one without an AI counts as not finished.
bool HasFinished(const Player* player) {
    const RiderAI* ai = player ? player->riderAI.Get() : nullptr;
    return ai != nullptr && ai->finished.load();
}

std::string IdOf(const Player& player) {
    return player.rider ? player.rider->id : std::string();
}

// Two absent results are the same, one absent and one present are not. Rider and time alone
// decide, so a change in a name or team does not cause a rewrite.
bool SameResult(const std::optional<Kelm::SessionResult>& a, const Kelm::SessionResult* b) {
    if (!a.has_value() || b == nullptr)
        return !a.has_value() && b == nullptr;
    return a->riderId == b->riderId && a->time == b->time;
}

}  // namespace

void UITimesTTMenu::Reflect(Engine::TypeBuilder<UITimesTTMenu>& t) {
    t.Field("greenDiff", &UITimesTTMenu::greenDiff)
        .Field("redDiff", &UITimesTTMenu::redDiff)
        .Field("activeColor", &UITimesTTMenu::activeColor)
        .Field("inactiveColor", &UITimesTTMenu::inactiveColor);
}

std::vector<ScreenPath> UITimesTTMenu::RequiredPaths(const UITimesTTMenu&) {
    return {Requires<Engine::CanvasGroup>(""),
            Requires<Engine::Image>("Rider"),
            Requires<Engine::Image>("Rider/Flag"),
            Requires<Engine::Image>("Rider/Difference"),
            Requires<Engine::CanvasGroup>("Rider/Difference"),
            Requires<Engine::Text>("Rider/Name"),
            Requires<Engine::Text>("Rider/Team"),
            ScreenPath{"Rider/Team/JerseysMask", nullptr, nullptr},
            Requires<Engine::Text>("Rider/Clock/Time"),
            Requires<Engine::Text>("Rider/Difference/Time"),
            Requires<Engine::Text>("Rider/Place/Position"),
            Requires<Engine::CanvasGroup>("Leader"),
            Requires<Engine::Image>("Leader/Flag"),
            Requires<Engine::Text>("Leader/Name"),
            Requires<Engine::Text>("Leader/Team"),
            ScreenPath{"Leader/Team/JerseysMask", nullptr, nullptr},
            Requires<Engine::Text>("Leader/Clock/Time")};
}

void UITimesTTMenu::Start() {
    LookUp();
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}

void UITimesTTMenu::LookUp() {
    // The canvas group marks the whole lookup as done, which makes the call in Update cheap. Parts
    // added to the screen afterwards are not picked up.
    if (canvasGroup)
        return;
    const Engine::GameObject& root = *gameObject;
    canvasGroup = GetComponent<Engine::CanvasGroup>();
    r_image = Part<Engine::Image>(root, "Rider");
    r_flag = Part<Engine::Image>(root, "Rider/Flag");
    r_diffBlock = Part<Engine::Image>(root, "Rider/Difference");
    r_diffBlockCg = Part<Engine::CanvasGroup>(root, "Rider/Difference");
    r_nameText = Part<Engine::Text>(root, "Rider/Name");
    r_teamText = Part<Engine::Text>(root, "Rider/Team");
    r_teamJersey = Object(root, "Rider/Team/JerseysMask");
    r_clockText = Part<Engine::Text>(root, "Rider/Clock/Time");
    r_diffText = Part<Engine::Text>(root, "Rider/Difference/Time");
    r_placeText = Part<Engine::Text>(root, "Rider/Place/Position");
    l_canvasGroup = Part<Engine::CanvasGroup>(root, "Leader");
    l_flag = Part<Engine::Image>(root, "Leader/Flag");
    l_nameText = Part<Engine::Text>(root, "Leader/Name");
    l_teamText = Part<Engine::Text>(root, "Leader/Team");
    l_teamJersey = Object(root, "Leader/Team/JerseysMask");
    l_clockText = Part<Engine::Text>(root, "Leader/Clock/Time");
}

int UITimesTTMenu::GetPositionInResults(float time) const {
    // Counts the results ahead of this time and relies on resultsSorted running from fastest to
    // slowest. With results of 100, 110 and 120, a time of 105 gives 1, a time of 110 also gives 1
    // because a tie takes the better place, and 130 gives 3, one past the end.
    const auto first = std::find_if(resultsSorted.begin(), resultsSorted.end(),
                                    [&](const Kelm::SessionResult& r) { return r.time >= time; });
    return static_cast<int>(first - resultsSorted.begin());
}

const Kelm::SessionResult* UITimesTTMenu::GetNearestResult(int position) const {
    if (resultsSorted.empty())
        return nullptr;
    // The position is clamped to the list, so a rider slower than everyone is compared with the
    // last result: position 3 of 3 results gives index 2. The pointer refers into resultsSorted
    // and is valid until the next Update replaces that vector.
    const std::size_t at =
        std::min(static_cast<std::size_t>(std::max(position, 0)), resultsSorted.size() - 1);
    return &resultsSorted[at];
}

std::string UITimesTTMenu::GapText(float difference) {
    const std::string gap = Vendor::GetHashedTimeStringSmall(difference, false);
    // The plus is added only for a rider behind the fastest time; otherwise the text is left as
    // the formatter returns it.
    return difference > 0 ? "+" + gap : gap;
}

std::string UITimesTTMenu::ShortName(const std::string& firstName, const std::string& lastName) {
    return Kelm::Rider::AbbreviatedName(firstName, lastName);
}

void UITimesTTMenu::HidePanel() {
    StartPanelLookups::Hide(canvasGroup.Get(), 0.0f);
}

void UITimesTTMenu::FollowRider(const Engine::Handle<Player>& followed) {
    // With nobody shown yet there is nothing to hold on to, so the first rider is taken without
    // delay.
    if (!player && !lastPlayer) {
        player = followed;
        return;
    }
    if (player == followed) {
        // The view came back to the shown rider before the delay was over, so the pending switch
        // is cancelled.
        lastChangePlayer = 0;
        return;
    }
    const float now = static_cast<float>(Engine::Time::TimeSinceStart());
    // Zero means that no switch is pending. The time is set on the first frame that differs and
    // then kept, so moving on to a third rider during the wait does not restart it.
    if (lastChangePlayer <= 0)
        lastChangePlayer = now;
    const Player* shown = player.Get();
    // A rider who is gone or has finished has a delay of its own, separate from that for one still
    // riding.
    const float delay = shown == nullptr || HasFinished(shown) ? SwitchDelayFinished : SwitchDelay;
    if (now - lastChangePlayer > delay) {
        // Clearing the last player makes Update see a difference and write the new rider's block.
        lastPlayer = {};
        lastChangePlayer = 0;
        player = followed;
    }
}

void UITimesTTMenu::Update() {
    LookUp();
    const std::shared_ptr<Kelm::SessionRacing> racing = StartPanelLookups::CurrentRace();
    if (!racing || racing->discipline != Kelm::Discipline::TimeTrial) {
        HidePanel();
        return;
    }
    const Engine::Handle<Player> followed = StartPanelLookups::FollowedRider(*racing);
    if (Engine::Image* background = r_image.Get())
        background->color =
            player && player == racing->ActivePlayer() ? activeColor : inactiveColor;
    FollowRider(followed);
    const Player* shown = player.Get();
    const RiderController* controller = shown ? shown->riderController.Get() : nullptr;
    if (controller == nullptr) {
        HidePanel();
        return;
    }
    // After the finish only the clock is written, from the recorded finish time. Place, gap and
    // leader keep their last values, and the return comes before the range check so that it cannot
    // hide the panel.
    if (HasFinished(shown)) {
        if (Engine::Text* clock = r_clockText.Get())
            clock->SetPlainText(
                Vendor::GetHashedTimeStringSmall(controller->TimeElapsedFinished, true));
        return;
    }
    const float metresToGo = controller->_distanceFromFinish.load() * World::WorldMeterFactor;
    // Both conditions must hold for the panel to appear: close enough to the finish and far enough
    // along the course. Without the second, a course shorter than the distance threshold would
    // show it from the start.
    if (metresToGo > ThresholdShowMetersToGo || controller->CourseDelta() < MinimumCourseFraction) {
        HidePanel();
        return;
    }
    if (Engine::CanvasGroup* group = canvasGroup.Get()) {
        const UIDraggableRect* drawer = UIIngameSlider::Instance();
        // The panel fades along with the drawer's position and is fully opaque when there is no
        // drawer.
        group->alpha = drawer ? drawer->yDelta() : 1.0f;
    }
    // Refreshed before the two lookups below, which point into this vector.
    resultsSorted = racing->ResultsSorted();
    const float t = controller->TimeElapsed();
    const int place = GetPositionInResults(t);
    const Kelm::SessionResult* nearest = GetNearestResult(place);
    const Kelm::SessionResult* fastest = GetNearestResult(0);

    // A rider is not compared with his own result, and with no results there is nobody to compare
    // with, so the leader block is hidden in both cases.
    if (nearest == nullptr || nearest->riderId == IdOf(*shown)) {
        StartPanelLookups::Hide(l_canvasGroup.Get(), 0.0f);
    } else if (!SameResult(lastNearestResult, nearest)) {
        WriteLeader(nearest);
    }
    if (player != lastPlayer)
        WriteRider(*shown);

    if (fastest != nullptr) {
        StartPanelLookups::Show(r_diffBlockCg.Get());
        // Negative means faster than the best result: 95 against 100 gives -5 and the green block.
        // An exact tie falls on the red side.
        const float d = t - fastest->time;
        if (Engine::Text* gap = r_diffText.Get())
            gap->SetPlainText(GapText(d));
        if (Engine::Image* block = r_diffBlock.Get())
            block->color = d < 0 ? greenDiff : redDiff;
    } else {
        StartPanelLookups::Hide(r_diffBlockCg.Get(), 0.0f);
    }
    if (Engine::Text* clock = r_clockText.Get())
        clock->SetPlainText(Vendor::GetHashedTimeStringSmall(t, false));
    if (Engine::Text* position = r_placeText.Get())
        position->SetPlainText(Vendor::AddOrdinal(place + 1));

    // Stored after the comparisons above have used the old values. The result is kept as a copy,
    // because a pointer would dangle once resultsSorted is replaced.
    lastPlayer = player;
    if (nearest != nullptr)
        lastNearestResult = *nearest;
    else
        lastNearestResult.reset();
}

// The result must not be null; Update checks that before calling. The block is made visible here
// because it may have been hidden while there was no one to compare with.
void UITimesTTMenu::WriteLeader(const Kelm::SessionResult* nearest) {
    if (Engine::CanvasGroup* group = l_canvasGroup.Get())
        MenuScreens::ShowCanvasGroup(*group, true);
    if (Engine::Image* flag = l_flag.Get())
        if (const std::optional<Kelm::Country> country = nearest->Country())
            GameUI::UpdateFlag(*flag, *country);
    if (Engine::Text* name = l_nameText.Get())
        name->SetPlainText(ShortName(nearest->firstName, nearest->lastName));
    if (Engine::Text* team = l_teamText.Get())
        team->SetPlainText(nearest->teamName);
    if (Engine::Text* clock = l_clockText.Get())
        clock->SetPlainText(Vendor::GetHashedTimeStringSmall(nearest->time, true));
    if (Engine::GameObject* jersey = l_teamJersey.Get()) {
        // The result carries just a team id, so the team is looked up in the store. Without a
        // store or an id the jersey is decorated with a null team.
        const Vendor* store = Vendor::Instance();
        const std::shared_ptr<Kelm::Team> team =
            store && !nearest->teamId.empty() ? store->teams.Get(nearest->teamId) : nullptr;
        GameUI::DecorateClothingMask(*jersey, team.get());
    }
}

// Called when the shown player differs from the last one, so a change to his name or team while he
// stays on screen does not appear here.
void UITimesTTMenu::WriteRider(const Player& shown) {
    if (!shown.rider)
        return;
    if (Engine::Image* flag = r_flag.Get())
        GameUI::UpdateFlag(*flag, shown.rider->country());
    if (Engine::Text* name = r_nameText.Get())
        name->SetPlainText(shown.rider->FullNameAbbreviated());
    if (Engine::Text* team = r_teamText.Get())
        team->SetPlainText(shown.rider->TeamName());
    if (Engine::GameObject* jersey = r_teamJersey.Get())
        GameUI::DecorateClothingMask(*jersey, shown.team.get());
}
