#pragma once

#include <memory>
#include <vector>

#include "Scripts/Content/WorkoutBlock.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class UIList;
namespace Kelm {
class Session;
class SessionTraining;
}  // namespace Kelm

// The workout panel of a training ride that follows a structured workout: a summary strip
// (progress through the workout, compliance so far, block number, time left in the block,
// its target power) and one row per block, the current one highlighted with its progress,
// its accuracy and the rider's averages in it. It scores each block while it is current.
class UIIngameWorkoutList : public Engine::Component {
    TAVRIN_COMPONENT(UIIngameWorkoutList, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIIngameWorkoutList>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIIngameWorkoutList& screen);

    static constexpr float BarRate = 5.0f;  // easing of the bars, per second
    static constexpr float CadenceWeight = 0.2f;

    struct WorkoutBlockEntry {
        Engine::Handle<Engine::GameObject> uiItem;
        Kelm::WorkoutBlock block;
    };

    static UIIngameWorkoutList* Instance() { return instance.Get(); }

    // The accuracy of a block: the power held against the target (at most 1) plus a fifth for
    // the cadence, so a block ridden on target and on cadence scores 1.
    static float Accuracy(float avgWatts, float targetWatts, float avgCadence, float targetCadence);

    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    // Taken when the in-race menu shows, held weakly: the list never keeps a ride alive.
    std::weak_ptr<Kelm::Session> session;
    std::weak_ptr<Kelm::SessionTraining> sessionTraining;
    std::vector<WorkoutBlockEntry> entries;
    int currentBlock = -1;  // index of the block last treated as current
    Engine::Handle<Engine::RectTransform> progressBarParent, progressBar;
    Engine::Handle<Engine::Text> percentText, blocksText, timeText, powerText;
    Engine::Handle<UIList> uiList;

    // The mean score of the blocks started so far; 0 before any.
    float ComplianceDelta() const;
    void ShowWorkoutList(bool show);
    bool Showing() const;
    void OnShowMenuIngame();
    void BuildBlocks();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline Engine::Handle<UIIngameWorkoutList> instance;

    void LookUp();
    float TargetWatts(const Kelm::SessionTraining& training, const Kelm::WorkoutBlock& block) const;
    void UpdateStrip(const Kelm::SessionTraining& training, float elapsed,
                     const Kelm::WorkoutBlock& current);
    void UpdateRows(const Kelm::SessionTraining& training, float elapsed);
};
