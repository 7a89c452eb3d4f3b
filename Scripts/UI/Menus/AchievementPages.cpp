/*
 * Stateless helpers for the pages shown after a ride, working on whatever screen or page object
 * the caller hands in. Parts are looked up by path below that object, and images, groups and
 * buttons that are not found are skipped. The neighbour lookups only name a page; switching to it
 * is left to the caller. The count-up is a coroutine that holds its page and audio source by
 * handle, since either may be destroyed while it waits.
 */
#include "Scripts/UI/Menus/AchievementPages.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/ResultRowLook.h"
#include "Scripts/UI/ScreenChildren.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Core/Time.h"
#include "engine/Render/ParticleSystem.h"
#include "engine/Services/NumberFormat.h"

namespace {

std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

void SetInteractable(const Engine::GameObject& root, const char* path, bool usable) {
    if (auto* button = ScreenChildren::Get<Engine::Button>(root, path))
        button->interactable = usable;
}

}  // namespace

std::string AchievementPages::Current(const GameUI* pages) {
    return pages != nullptr ? pages->GetCurrentPrimaryMenu() : std::string();
}

std::optional<std::string> AchievementPages::After(const std::vector<std::string>& menus,
                                                   const std::string& current) {
    const auto at = std::find(menus.begin(), menus.end(), current);
    // The first test guards the second: stepping past end() for an unknown page would be
    // undefined.
    if (at == menus.end() || at + 1 == menus.end())
        return std::nullopt;
    return *(at + 1);
}

std::string AchievementPages::Before(const std::vector<std::string>& menus,
                                     const std::string& current) {
    if (menus.empty())
        return current;
    const auto at = std::find(menus.begin(), menus.end(), current);
    // In the menus A, B, C the page before C is B, while A and an unknown page both give A.
    return at == menus.end() || at == menus.begin() ? menus.front() : *(at - 1);
}

void AchievementPages::UpdateButtons(const Engine::GameObject& screen, bool onFirstPage) {
    SetInteractable(screen, "Panel/ButtonPrev", !onFirstPage);
    SetInteractable(screen, "Panel/ButtonNext", true);
}

void AchievementPages::DisableButtons(const Engine::GameObject& screen, bool onFirstPage) {
    SetInteractable(screen, "Panel/ButtonPrev", onFirstPage);
    SetInteractable(screen, "Panel/ButtonNext", false);
}

void AchievementPages::SetGroup(const Engine::GameObject& root, const std::string& path,
                                bool shown) {
    if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(root, path)) {
        if (shown)
            GameUI::ShowCanvasGroup(*group, true);
        else
            GameUI::HideCanvasGroup(*group, true, 0.0f);
    }
}

Engine::ParticleSystem* AchievementPages::Particles(const Engine::GameObject& root,
                                                    const char* path) {
    Engine::GameObject* holder = ScreenChildren::Find(root, path);
    return holder != nullptr ? holder->GetComponentInChildren<Engine::ParticleSystem>().Get()
                             : nullptr;
}

int AchievementPages::ValueAt(int start, int end, double elapsed, double duration) {
    // Also keeps a zero duration out of the division below.
    if (duration <= 0.0)
        return end;
    // From 100 to 200 over 2 seconds, 0.5 seconds in gives a share of 0.25 and shows 125. The
    // clamp holds the value at either end when the time lies outside the count.
    const double share = std::clamp(elapsed / duration, 0.0, 1.0);
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(start + (end - start) * share));
}

Engine::Routine AchievementPages::CountKredos(Engine::Handle<Engine::GameObject> page,
                                              Engine::Handle<Engine::AudioSource> source,
                                              std::shared_ptr<Engine::AudioClip> coinLoop,
                                              std::shared_ptr<Engine::AudioClip> cashier, int start,
                                              int end, double duration,
                                              std::function<bool()> stillShown,
                                              std::function<void()> done) {
    auto show = [page](int balance, int prize) {
        if (!page)
            return;
        ScreenChildren::SetText(*page, "Balance", N0(balance));
        ScreenChildren::SetText(*page, "Prize", N0(prize));
    };
    // The two numbers add up to `end` throughout: counting from 100 to 350 shows 100 and 250 here,
    // 225 and 125 halfway, and 350 and 0 at the end.
    show(start, end - start);
    co_await Engine::WaitForSecondsRealtime{PauseSeconds};
    if (source && coinLoop)
        source->clip = coinLoop;
    // Without a coin clip, the source loops whatever clip it already has.
    if (source && source->clip) {
        source->loop = true;
        source->Play();
    }
    // Taken after the pause, so the pause is not part of `duration`.
    const double began = Engine::Time::UnscaledTime();
    for (;;) {
        const double elapsed = Engine::Time::UnscaledTime() - began;
        if (elapsed >= duration)
            break;
        const int shown = ValueAt(start, end, elapsed, duration);
        show(shown, end - shown);
        co_await Engine::NextFrame{};
    }
    // Written outright, because the last frame inside the loop normally falls short of the end
    // value.
    show(end, 0);
    if (source) {
        // The looping has to be ended here, as nothing else in the routine stops it once the count
        // is over.
        source->Stop();
        source->loop = false;
        // An empty `stillShown` means no till sound; calling an empty std::function would throw.
        if (cashier && stillShown && stillShown())
            source->PlayOneShot(cashier);
    }
    // Runs even when the page or the source has gone meanwhile, so a caller waiting for the count
    // can carry on.
    if (done)
        done();
}

void AchievementPages::ShowPlace(const Engine::GameObject& page, int place) {
    // A place of 0 or less counts as off the podium, like 4 and beyond.
    const bool podium = place >= 1 && place <= 3;
    SetGroup(page, "Podium", podium);
    SetGroup(page, "NonePodium", !podium);
    if (podium) {
        // The colour lookup gets a zero-based index, so first place passes 0.
        const Engine::Color colour = ResultRowLook::TrophyColor(place - 1);
        if (auto* trophy = ScreenChildren::Get<Engine::Image>(page, "Podium/Trophy"))
            trophy->color = colour;
        if (Engine::ParticleSystem* particles = Particles(page, "Particles")) {
            particles->startColor = colour;
            // Particles already running are only recoloured, not started again.
            if (!particles->IsPlaying())
                particles->Play();
        }
    }
    const std::string ordinal = Vendor::AddOrdinal(place);
    ScreenChildren::SetText(page, "Podium/Position", ordinal);
    ScreenChildren::SetText(page, "NonePodium/Position", ordinal);
}

bool AchievementPages::ShowStageLeaders(const Engine::GameObject& page,
                                        const std::shared_ptr<Kelm::RaceStage>& stage) {
    std::shared_ptr<Kelm::Rider> leaders[4];
    if (stage) {
        // The order here is shared with the jersey names below and with the race's `competitions`,
        // which are all read by the same index; changing one means changing the others.
        const std::optional<Kelm::RaceStage::RiderList> lists[4] = {
            stage->ClassificationGCRiders(), stage->ClassificationSprintRiders(),
            stage->ClassificationKOMRiders(), stage->ClassificationYouthRiders()};
        for (int i = 0; i < 4; ++i) {
            if (lists[i] && !lists[i]->empty())
                leaders[i] = lists[i]->front();
        }
    }
    // Also the exit for a null stage, whose leaders all stay null; `stage` is dereferenced only
    // after this.
    if (std::none_of(std::begin(leaders), std::end(leaders),
                     [](const auto& rider) { return rider != nullptr; }))
        return false;
    ScreenChildren::SetText(page, "Title",
                            "Classifications after stage " + std::to_string(stage->StageNumber()));
    const char* jerseys[4] = {"JerseyGC", "JerseySC", "JerseyMC", "JerseyYC"};
    const Kelm::Race* parent = stage->parentRace;
    for (int i = 0; i < 4; ++i) {
        const std::string jersey = jerseys[i];
        // A race with fewer than four competitions leaves the remaining jerseys in the colour they
        // had.
        if (auto* image = ScreenChildren::Get<Engine::Image>(page, jersey);
            image && parent && i < static_cast<int>(parent->competitions.size()))
            image->color = parent->competitions[i].Color();
        SetGroup(page, jersey, leaders[i] != nullptr);
        if (!leaders[i])
            continue;
        if (auto* flag = ScreenChildren::Get<Engine::Image>(page, jersey + "/Flag"))
            GameUI::UpdateFlag(*flag, leaders[i]->country());
        ScreenChildren::SetText(page, jersey + "/RiderName", leaders[i]->FullNameNaturalCapped());
        const std::shared_ptr<Kelm::Team> team = leaders[i]->team();
        // A rider without a team gets an empty label, so the name from an earlier showing does not
        // linger.
        ScreenChildren::SetText(page, jersey + "/TeamName", team ? team->name : std::string());
    }
    return true;
}
