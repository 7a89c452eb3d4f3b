#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Engine.h"

class GameUI;
namespace Engine {
class AudioSource;
class ParticleSystem;
}  // namespace Engine
namespace Kelm {
class RaceStage;
}

// What the pages shown after a ride share, the career's and the online event's: a sequence of
// pages in a container with previous and next buttons, count-ups that run by elapsed time on
// the unscaled clock (so a page takes as long whatever the frame rate or the time scale), the
// place page with its trophy and the classification leaders after a stage.
class AchievementPages {
public:
    // A count-up pauses this long on its start value.
    static constexpr float PauseSeconds = 0.5f;

    // The page the container shows; "" without one.
    static std::string Current(const GameUI* pages);
    // The page after `current` in `menus`; none after the last one (or an unknown one): the
    // sequence ends.
    static std::optional<std::string> After(const std::vector<std::string>& menus,
                                            const std::string& current);
    // The page before `current`; the first stays first.
    static std::string Before(const std::vector<std::string>& menus, const std::string& current);
    // Previous is usable off the first page; Next always.
    static void UpdateButtons(const Engine::GameObject& screen, bool onFirstPage);
    // The reverse, while a page must not be left: Next off, Previous only on the first page.
    static void DisableButtons(const Engine::GameObject& screen, bool onFirstPage);
    static void SetGroup(const Engine::GameObject& root, const std::string& path, bool shown);
    static Engine::ParticleSystem* Particles(const Engine::GameObject& root, const char* path);

    // The value a count from `start` to `end` of `duration` seconds shows `elapsed` seconds in.
    static int ValueAt(int start, int end, double elapsed, double duration);
    // Counts the page's "Balance" up from `start` to `end` and its "Prize" down to 0 over
    // `duration` seconds after the pause, the coins looping on the screen's audio source and
    // the till playing once at the end while `stillShown()`; then `done()`.
    static Engine::Routine CountKredos(Engine::Handle<Engine::GameObject> page,
                                       Engine::Handle<Engine::AudioSource> source,
                                       std::shared_ptr<Engine::AudioClip> coinLoop,
                                       std::shared_ptr<Engine::AudioClip> cashier, int start,
                                       int end, double duration, std::function<bool()> stillShown,
                                       std::function<void()> done);
    // A finishing place (1-based) on a page: "Podium" with its coloured "Trophy" and the
    // page's "Particles" for the first three, "NonePodium" below them, the ordinal in both
    // "Position" labels.
    static void ShowPlace(const Engine::GameObject& page, int place);
    // The leaders of the stage's four classifications on the jerseys "JerseyGC", "JerseySC",
    // "JerseyMC" and "JerseyYC" of the page, each with "Flag", "RiderName" and "TeamName"; a
    // jersey without a leader is hidden. False (nothing changed) when there is no leader.
    static bool ShowStageLeaders(const Engine::GameObject& page,
                                 const std::shared_ptr<Kelm::RaceStage>& stage);
};
