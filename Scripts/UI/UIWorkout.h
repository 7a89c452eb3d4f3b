#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Scripts/Content/Workout.h"
#include "engine/Engine.h"

// A workout drawn as a bar chart: one bar per block, as wide as its share of the workout's
// length, as high as its zone (zone 7 fills 95% of the height) and coloured by effort. The
// workout editor, every row of the workouts tables and the set-up screens' workout tabs show
// one. A workout of no length draws its bars as a flat line along the bottom.
class UIWorkout : public Engine::Component {
    TAVRIN_COMPONENT(UIWorkout, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIWorkout>& t);

    static constexpr float MaxZone = 7.0f;
    static constexpr float HeightShare = 0.95f;
    static constexpr float DimmedAlpha = 0.25f;

    // The workout drawn; none draws nothing.
    std::shared_ptr<Kelm::Workout> workout;
    // The index of the highlighted block; every other bar is dimmed while one is set.
    std::optional<int> CurrentBlock;
    std::function<void(Kelm::WorkoutBlock&)> OnBlockClicked;
    // The bar template: an image with a canvas group and a button, anchored at its left bottom.
    Engine::Handle<Engine::GameObject> workoutBlock;
    bool allowClick = false;

    void SetWorkout(std::shared_ptr<Kelm::Workout> shown);
    void DrawWorkout();

    // The bars' left edges and widths for a graph `width` wide: each block's share of the
    // total duration, all 0 wide when the workout has no length.
    struct Bar {
        float x = 0.0f, width = 0.0f, height = 0.0f;
    };
    static std::vector<Bar> Layout(const Kelm::Workout& workout, float width, float height);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void DrawIfChanged();
    void ClearBars();
    std::shared_ptr<Kelm::Workout> lastWorkout;
    bool drawnOnce = false;
};
