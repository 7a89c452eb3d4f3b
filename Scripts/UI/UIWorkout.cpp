/*
 * Draws a workout as a row of bars cloned from a template. Start and Update redraw when the
 * workout pointer differs from the one last drawn, while SetWorkout redraws at once. DrawWorkout
 * clears the old bars, gets sizes from Layout, and fills in colour, click handling and dimming for
 * each new bar.
 */
#include "Scripts/UI/UIWorkout.h"

#include <cmath>

#include "Scripts/UI/UIList.h"
#include "engine/UI/UI.h"

void UIWorkout::Reflect(Engine::TypeBuilder<UIWorkout>& t) {
    t.Field("workoutBlock", &UIWorkout::workoutBlock).Field("allowClick", &UIWorkout::allowClick);
}

void UIWorkout::Awake() {
    Engine::RectTransform::Ensure(*gameObject);
}

void UIWorkout::Start() {
    DrawIfChanged();
}

void UIWorkout::Update() {
    DrawIfChanged();
}

// Compares pointers, not contents: after editing blocks in place or changing CurrentBlock or
// allowClick, call DrawWorkout.
void UIWorkout::DrawIfChanged() {
    if (drawnOnce && workout == lastWorkout)
        return;
    DrawWorkout();
}

void UIWorkout::SetWorkout(std::shared_ptr<Kelm::Workout> shown) {
    workout = std::move(shown);
    DrawWorkout();
}

std::vector<UIWorkout::Bar> UIWorkout::Layout(const Kelm::Workout& shown, float width,
                                              float height) {
    std::vector<Bar> bars;
    const float total = shown.Duration();
    // A workout of no length (or a corrupt one) is a flat line, never a division by zero.
    const bool measurable = std::isfinite(total) && total > 0.0f;
    const float top = HeightShare * height;
    float x = 0.0f;
    for (const Kelm::WorkoutBlock& block : shown.blocks) {
        Bar bar;
        bar.x = x;
        // With a total of 40 and a width of 200, a block of duration 10 is 50 wide. At a height of
        // 100, zone 3.5 gives 95 * 3.5 / 7 = 47.5.
        bar.width = measurable ? width * block.duration / total : 0.0f;
        bar.height = measurable && std::isfinite(block.zone) ? top * block.zone / MaxZone : 0.0f;
        x += bar.width;
        bars.push_back(bar);
    }
    return bars;
}

void UIWorkout::ClearBars() {
    // A copy: discarding changes the list of children.
    const std::vector<Engine::Transform*> children = gameObject->transform.Children();
    for (Engine::Transform* child : children) {
        // The template may itself be a child of the graph and must survive for the next draw.
        if (child->gameObject != workoutBlock.Get())
            UIList::Discard(*child->gameObject);
    }
}

void UIWorkout::DrawWorkout() {
    // Recorded before the early return, so an empty workout is cleared once and not again every
    // frame.
    drawnOnce = true;
    lastWorkout = workout;
    ClearBars();
    Engine::GameObject* barTemplate = workoutBlock.Get();
    if (!workout || barTemplate == nullptr)
        return;
    const Engine::RectTransform& rect = Engine::RectTransform::Ensure(*gameObject);
    const std::vector<Bar> bars = Layout(*workout, rect.Width(), rect.Height());
    const Engine::Handle<UIWorkout> self = SelfAs<UIWorkout>();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // Layout returns one bar per block in the same order, so i fits both lists.
        Kelm::WorkoutBlock& block = workout->blocks[i];
        Engine::Handle<Engine::GameObject> made =
            gameObject->Owner().Scenes().Instantiate(*barTemplate, &gameObject->transform);
        if (!made)
            continue;
        made->SetActive(true);
        made->transform.SetLocalPosition(Engine::Vector3::zero);
        Engine::RectTransform& barRect = Engine::RectTransform::Ensure(*made);
        barRect.sizeDelta = {bars[i].width, bars[i].height};
        barRect.anchoredPosition = {bars[i].x, 0.0f};
        if (auto image = made->GetComponent<Engine::Image>())
            image->color = block.Color();
        if (auto button = made->GetComponent<Engine::Button>()) {
            button->interactable = allowClick;
            // The block is looked up again by Index at click time, because a reference kept here
            // could dangle once the blocks change.
            const int index = block.Index;
            button->onClick.AddListener([self, index] {
                UIWorkout* graph = self.Get();
                if (graph == nullptr || !graph->workout || !graph->OnBlockClicked)
                    return;
                for (Kelm::WorkoutBlock& tapped : graph->workout->blocks) {
                    if (tapped.Index == index) {
                        graph->OnBlockClicked(tapped);
                        return;
                    }
                }
            });
        }
        if (auto group = made->GetComponent<Engine::CanvasGroup>())
            group->alpha = CurrentBlock && *CurrentBlock != block.Index ? DimmedAlpha : 1.0f;
    }
}

TAVRIN_REGISTER_COMPONENT(UIWorkout);
