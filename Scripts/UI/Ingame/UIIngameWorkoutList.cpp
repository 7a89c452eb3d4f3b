/*
 * Shows a training session's workout during the ride: a progress strip for the whole workout and a
 * list with one row per block. OnShowMenuIngame picks up the session, and BuildBlocks pairs each
 * row with a copy of its block in entries. Update then refreshes the strip each frame and, while
 * the list is at least half opaque, the rows. UpdateRows stores the current block's accuracy in
 * its entry and ComplianceDelta averages those for the strip, so the percentage moves only while
 * the rows are being updated.
 */
#include "Scripts/UI/Ingame/UIIngameWorkoutList.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"

TAVRIN_REGISTER_COMPONENT(UIIngameWorkoutList);
TAVRIN_SCREEN_CONTRACT(UIIngameWorkoutList);

namespace {
// Gives null both when the path is missing and when the object there lacks the component, so
// callers need a single test.
template <typename T>
T* PartOf(Engine::GameObject& root, const char* path) {
    Engine::Transform* found = root.transform.Find(path);
    return found ? found->gameObject->GetComponent<T>().Get() : nullptr;
}

// Rounds down: 249.9 shows as "249w".
std::string Watts(float watts) {
    return std::to_string(static_cast<int>(std::floor(watts))) + "w";
}

// The share of the remaining distance to cover this frame: a factor of 5 at 0.02 s gives 0.1. The
// clamp makes a very long frame land on the goal instead of shooting past it.
float Ease(float factor) {
    return std::clamp(factor * Engine::Time::DeltaTime(), 0.0f, 1.0f);
}

// Paths relative to a row, for the texts BuildBlocks fills in once for each block.
const char* const RowTexts[] = {"Power", "Time", "Cadence", "Position/Number"};
}  // namespace

void UIIngameWorkoutList::Reflect(Engine::TypeBuilder<UIIngameWorkoutList>& t) {
    t.Message("OnShowMenuIngame", &UIIngameWorkoutList::OnShowMenuIngame);
}

std::vector<ScreenPath> UIIngameWorkoutList::RequiredPaths(const UIIngameWorkoutList& screen) {
    std::vector<ScreenPath> paths{Requires<Engine::RectTransform>("Progress"),
                                  Requires<Engine::RectTransform>("Progress/Bar"),
                                  Requires<UIList>("Blocks")};
    for (const char* text :
         {"Progress/Percent", "Progress/Blocks", "Progress/Time", "Progress/Power"})
        paths.push_back(Requires<Engine::Text>(text));
    // The row template of the block list.
    Engine::Transform* blocks = screen.transform->Find("Blocks");
    const UIList* list = blocks ? blocks->gameObject->GetComponent<UIList>().Get() : nullptr;
    // Row paths are resolved from the template, so they can be listed only when the list and its
    // template are both found.
    if (const Engine::GameObject* row = list ? list->listItemTemplate.Get() : nullptr) {
        paths.push_back(Requires<Engine::Image>("", row));
        paths.push_back(Requires<Engine::CanvasGroup>("", row));
        for (const char* text : RowTexts)
            paths.push_back(Requires<Engine::Text>(text, row));
        paths.push_back(Requires<Engine::Image>("Position", row));
        paths.push_back(Requires<Engine::RectTransform>("Progress", row));
        paths.push_back(Requires<Engine::Image>("Accuracy", row));
        paths.push_back(Requires<Engine::CanvasGroup>("Performance", row));
        paths.push_back(Requires<Engine::Text>("Performance/AvgPower", row));
        paths.push_back(Requires<Engine::Text>("Performance/AvgCadence", row));
    }
    return paths;
}

// Weighted mean of the power and cadence ratios, each capped at 1, so riding above one target
// can't make up for missing the other. With 150 of 200 W and the cadence met, a CadenceWeight of
// 0.5 would give (0.75 + 0.5) / 1.5, about 0.83.
float UIIngameWorkoutList::Accuracy(float avgWatts, float targetWatts, float avgCadence,
                                    float targetCadence) {
    // A target of 0 asks nothing: it is met by any ride.
    const float power = targetWatts > 0 ? std::clamp(avgWatts / targetWatts, 0.0f, 1.0f) : 1.0f;
    const float cadence =
        targetCadence > 0 ? std::clamp(avgCadence / targetCadence, 0.0f, 1.0f) : 1.0f;
    return (power + CadenceWeight * cadence) / (1.0f + CadenceWeight);
}

void UIIngameWorkoutList::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIIngameWorkoutList::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

void UIIngameWorkoutList::Start() {
    LookUp();
}

// Called from several entry points because the menu message can arrive before Start has run. It is
// cheap to repeat.
void UIIngameWorkoutList::LookUp() {
    if (!canvasGroup)
        canvasGroup = GetComponent<Engine::CanvasGroup>();
    // The strip's parent doubles as the "already found" mark: once it is set, none of the lookups
    // below run again. They are retried on each call until then.
    if (progressBarParent)
        return;
    Engine::GameObject& root = *gameObject;
    if (Engine::RectTransform* parent = PartOf<Engine::RectTransform>(root, "Progress"))
        progressBarParent = parent->SelfAs<Engine::RectTransform>();
    if (Engine::RectTransform* bar = PartOf<Engine::RectTransform>(root, "Progress/Bar"))
        progressBar = bar->SelfAs<Engine::RectTransform>();
    const auto text = [&](const char* path) {
        Engine::Text* found = PartOf<Engine::Text>(root, path);
        return found ? found->SelfAs<Engine::Text>() : Engine::Handle<Engine::Text>();
    };
    percentText = text("Progress/Percent");
    blocksText = text("Progress/Blocks");
    timeText = text("Progress/Time");
    powerText = text("Progress/Power");
    if (UIList* list = PartOf<UIList>(root, "Blocks"))
        uiList = list->SelfAs<UIList>();
}

float UIIngameWorkoutList::ComplianceDelta() const {
    float sum = 0;
    int started = 0;
    for (const WorkoutBlockEntry& entry : entries) {
        if (entry.block.started) {
            sum += entry.block.complianceDelta;
            ++started;
        }
    }
    return started > 0 ? sum / static_cast<float>(started) : 0.0f;
}

void UIIngameWorkoutList::ShowWorkoutList(bool show) {
    LookUp();
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        GameUI::ToggleCanvasGroup(*group, show, 0);
}

// Counts any alpha above 0 as showing, a lower bar than the 0.5 at which Update starts refreshing
// the rows.
bool UIIngameWorkoutList::Showing() const {
    const Engine::CanvasGroup* group = canvasGroup.Get();
    return group != nullptr && group->alpha > 0.0f;
}

void UIIngameWorkoutList::OnShowMenuIngame() {
    const World* w = World::Instance();
    session = w ? w->session : nullptr;
    // The cast gives null for another kind of session or for none, which leaves sessionTraining
    // expired and takes the branch that empties and hides the list.
    sessionTraining = std::dynamic_pointer_cast<Kelm::SessionTraining>(session.lock());
    if (sessionTraining.expired()) {
        entries.clear();
        ShowWorkoutList(false);
        return;
    }
    BuildBlocks();
}

// The block's target worked out for the player's own rider and weight. Without a rider it is 0,
// which Accuracy treats as a target already met.
float UIIngameWorkoutList::TargetWatts(const Kelm::SessionTraining& training,
                                       const Kelm::WorkoutBlock& block) const {
    const Player* own = training.myPlayer.Get();
    if (own == nullptr || !own->rider)
        return 0.0f;
    return block.GetWattsFor(*own->rider, own->rider->weight);
}

void UIIngameWorkoutList::BuildBlocks() {
    LookUp();
    entries.clear();
    // Matches no block index, so the first current block counts as newly reached in UpdateRows and
    // gets opened, even after a rebuild in mid-ride.
    currentBlock = -1;
    const std::shared_ptr<Kelm::SessionTraining> training = sessionTraining.lock();
    const Kelm::Workout* workout = training ? training->workout.get() : nullptr;
    if (workout == nullptr) {
        ShowWorkoutList(false);
        return;
    }
    ShowWorkoutList(true);
    UIList* list = uiList.Get();
    // Without a list there are no rows and entries stays empty, but the strip still works because
    // it reads the workout itself.
    if (list == nullptr)
        return;
    const std::vector<Kelm::WorkoutBlock> blocks = workout->blocks;
    // The row callback holds the local training pointer by reference, so it may only run during
    // this call and must not be kept for later.
    list->Build<Kelm::WorkoutBlock>(
        blocks, [](const Kelm::WorkoutBlock&) {},
        [this, &training](const Kelm::WorkoutBlock& block, Engine::GameObject& row, int p) {
            if (Engine::Image* background = row.GetComponent<Engine::Image>().Get()) {
                Engine::Color colour = block.Color();
                // Alternating opacity sets neighbouring rows apart: 0.7 for even positions, 0.5
                // for odd ones.
                colour.a = p % 2 == 1 ? 0.5f : 0.7f;
                background->color = colour;
            }
            if (Engine::Text* power = PartOf<Engine::Text>(row, "Power"))
                power->SetText(Watts(TargetWatts(*training, block)));
            if (Engine::Text* time = PartOf<Engine::Text>(row, "Time"))
                time->SetText(Vendor::GetHashedTimeStringSmall(block.duration, false));
            if (Engine::Text* cadence = PartOf<Engine::Text>(row, "Cadence"))
                cadence->SetText(std::to_string(static_cast<int>(std::floor(block.cadence))));
            if (Engine::Text* number = PartOf<Engine::Text>(row, "Position/Number"))
                number->SetText(std::to_string(block.Index + 1));
            // Both bars start at zero width, so they grow from the left of nothing once the block
            // becomes current and UpdateRows eases them.
            for (const char* bar : {"Progress", "Accuracy"}) {
                if (Engine::RectTransform* rect = PartOf<Engine::RectTransform>(row, bar))
                    rect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal, 0);
            }
            // The rider's averages stay hidden until the block becomes current.
            if (Engine::CanvasGroup* performance = PartOf<Engine::CanvasGroup>(row, "Performance"))
                GameUI::ToggleCanvasGroup(*performance, false, 0);
            // The entry owns a copy of the block, so the started flag and accuracy written later
            // don't touch the workout. The order of entries is also the order in which UpdateRows
            // stacks the rows.
            entries.push_back({row.Self(), block});
        });
}

void UIIngameWorkoutList::Update() {
    LookUp();
    // The lock keeps the session alive for the whole frame. The checks here and on the rider below
    // are the preconditions of UpdateStrip and UpdateRows, which dereference the workout, current
    // block and rider without testing them again.
    const std::shared_ptr<Kelm::SessionTraining> training = sessionTraining.lock();
    if (!training || !training->workout || !training->currentWorkoutBlock)
        return;
    const Player* own = training->myPlayer.Get();
    const RiderController* rider = own ? own->riderController.Get() : nullptr;
    if (rider == nullptr)
        return;
    const float elapsed = rider->TimeElapsed();
    UpdateStrip(*training, elapsed, *training->currentWorkoutBlock);
    const Engine::CanvasGroup* group = canvasGroup.Get();
    if (group != nullptr && group->alpha >= 0.5f)
        UpdateRows(*training, elapsed);
}

void UIIngameWorkoutList::UpdateStrip(const Kelm::SessionTraining& training, float elapsed,
                                      const Kelm::WorkoutBlock& current) {
    const Kelm::Workout& workout = *training.workout;
    const float total = workout.Duration();
    if (const Engine::RectTransform* parent = progressBarParent.Get()) {
        if (Engine::RectTransform* bar = progressBar.Get()) {
            // 600 s into a 2400 s workout gives 0.25, so a parent 400 wide gets a bar of 100. A
            // workout of zero length shows an empty bar instead of dividing by zero.
            const float share = total > 0 ? std::clamp(elapsed / total, 0.0f, 1.0f) : 0.0f;
            bar->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal,
                                           share * parent->Width());
            bar->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, parent->Height());
        }
    }
    if (Engine::Text* percent = percentText.Get())
        percent->SetText(
            std::to_string(static_cast<int>(std::nearbyint(ComplianceDelta() * 100.0f))) + "%");
    if (Engine::Text* blocks = blocksText.Get())
        blocks->SetText(std::to_string(current.Index + 1) + "/" +
                        std::to_string(workout.blocks.size()));
    if (Engine::Text* time = timeText.Get()) {
        // The share of the block already ridden, used to count down: a 300 s block that began at
        // 600 s is 0.3 done at 690 s, so 210 s are shown. A block without duration counts as
        // finished and shows zero.
        const float into =
            current.duration > 0
                ? std::clamp((elapsed - workout.GetBlockStartTime(current)) / current.duration,
                             0.0f, 1.0f)
                : 1.0f;
        time->SetText(Vendor::GetHashedTimeStringSmall(current.duration * (1.0f - into), false));
    }
    if (Engine::Text* power = powerText.Get())
        power->SetText(Watts(TargetWatts(training, current)));
}

// Lays the rows out from the top on each call, with y as the running sum of heights, since an
// opened row is taller than the others. Only the current block's row gets new figures; the rest
// just get their dimming and position.
void UIIngameWorkoutList::UpdateRows(const Kelm::SessionTraining& training, float elapsed) {
    const Kelm::Workout& workout = *training.workout;
    const Player* own = training.myPlayer.Get();
    const RiderController& rider = *own->riderController;
    float y = 0;
    for (WorkoutBlockEntry& entry : entries) {
        Engine::GameObject* row = entry.uiItem.Get();
        // A destroyed row is skipped and takes up no height, so the ones after it close the gap.
        if (row == nullptr)
            continue;
        Kelm::WorkoutBlock& block = entry.block;
        // Compared by Index because the entry holds a copy, which never shares an address with the
        // session's block.
        const bool current = block.Index == training.currentWorkoutBlock->Index;
        if (Engine::CanvasGroup* group = row->GetComponent<Engine::CanvasGroup>().Get())
            group->alpha = current ? 1.0f : 0.4f;
        if (Engine::Image* position = PartOf<Engine::Image>(*row, "Position"))
            position->color = current ? Engine::Color(0, 0, 1, 1) : Engine::Color(0, 0, 0, 0.7f);
        Engine::RectTransform& rect = Engine::RectTransform::Ensure(*row);
        // Offsets are negative going down: after two rows of 40, the third sits at -80.
        rect.anchoredPosition = {0.0f, -y};
        if (current) {
            const float target = TargetWatts(training, block);
            const float progress =
                block.duration > 0
                    ? std::clamp((elapsed - workout.GetBlockStartTime(block)) / block.duration,
                                 0.0f, 1.0f)
                    : 1.0f;
            const float accuracy =
                Accuracy(rider.AvgWattsBlock(), target, rider.AvgCadenceBlock(), block.cadence);
            const float width = rect.Width();
            // Moves a bar part of the way to its goal each frame, so jumps in the averages look
            // smooth: from 100 towards 200 with an Ease of 0.1, the next width is 110.
            const auto ease = [&](const char* path, float goal) {
                if (Engine::RectTransform* bar = PartOf<Engine::RectTransform>(*row, path)) {
                    const float now = bar->Width();
                    bar->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal,
                                                   now + (goal - now) * Ease(BarRate));
                }
            };
            ease("Progress", progress * width);
            ease("Accuracy", accuracy * width);
            if (Engine::Image* bar = PartOf<Engine::Image>(*row, "Accuracy")) {
                if (const Kelm::Curves* curves = Kelm::Curves::Instance())
                    bar->color = curves->greenRedGradient.Evaluate(accuracy);
            }
            if (Engine::Text* power = PartOf<Engine::Text>(*row, "Power"))
                power->SetText(Watts(target));
            if (Engine::Text* avg = PartOf<Engine::Text>(*row, "Performance/AvgPower"))
                avg->SetText(Watts(rider.AvgWattsBlock()));
            if (Engine::Text* avg = PartOf<Engine::Text>(*row, "Performance/AvgCadence"))
                avg->SetText(std::to_string(static_cast<int>(std::floor(rider.AvgCadenceBlock()))));
            // Overwritten on each update while the block is current. Once the ride moves on, the
            // last value stays and remains in the average.
            block.complianceDelta = accuracy;
            // True only on the first update after a change of block, so the opening and the scroll
            // happen once and don't hold the list in place afterwards.
            if (currentBlock != block.Index) {
                // Just become current: it opens up to show the rider's figures.
                if (Engine::CanvasGroup* performance =
                        PartOf<Engine::CanvasGroup>(*row, "Performance")) {
                    GameUI::ToggleCanvasGroup(*performance, true, 0);
                    const UIList* list = uiList.Get();
                    Engine::GameObject* rowTemplate = list ? list->listItemTemplate.Get() : nullptr;
                    // Measured from the template, not from the row, so a block that becomes
                    // current a second time isn't enlarged twice: a template of 40 with figures of
                    // 30 gives 70 each time.
                    const float base = rowTemplate
                                           ? Engine::RectTransform::Ensure(*rowTemplate).Height()
                                           : rect.Height();
                    rect.SetSizeWithCurrentAnchors(
                        Engine::RectTransform::Axis::Vertical,
                        base + Engine::RectTransform::Ensure(*performance->gameObject).Height());
                }
                if (UIList* list = uiList.Get())
                    list->ScrollTo(*row);
                // From here on the block counts in ComplianceDelta; its accuracy was stored just
                // above, so no unset value enters the mean.
                block.started = true;
            }
            currentBlock = block.Index;
        }
        // Read after a possible opening, so the rows below already move down in the same pass.
        y += rect.Height();
    }
    // The container takes the summed height of the rows, so its size follows each row that opens.
    if (const UIList* list = uiList.Get()) {
        if (Engine::RectTransform* container = list->container.Get())
            container->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, y);
    }
}
