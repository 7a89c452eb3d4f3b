/*
 * Shows the points rows, name, colours and remaining distance for the classification line held in
 * type. Update takes the session from the world, then lets UpdateType rebuild the panel when type
 * differs from lastType, and UpdateLabel write the distance. Callers set type and the distance
 * from outside and use Classify to announce new results for a line. Rows are drawn by UpdateList
 * alone, from the vector that Results picks for the current type.
 */
#include "Scripts/UI/Menus/UIMiniClassificationMenu.h"

#include <cmath>

#include "Scripts/Content/TextCase.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/ResultRowLook.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"

using Kelm::MiniClassificationType;

void UIMiniClassificationMenu::Reflect(Engine::TypeBuilder<UIMiniClassificationMenu>& t) {
    (void)t;
}

std::vector<ScreenPath> UIMiniClassificationMenu::RequiredPaths(const UIMiniClassificationMenu&) {
    return {Requires<UIList>(ListPath), Requires<Engine::Text>(DistancePath),
            Requires<Engine::Text>(LabelPath), Requires<Engine::Image>(JerseyPath),
            Requires<Engine::Image>(PolkaPath)};
}

void UIMiniClassificationMenu::Awake() {
    // An instance that fails to claim the singleton stops here and leaves its handles empty for
    // now.
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    LookUp();
}

// Fills only the handles that are still empty, so it can be called often, and it picks up parts
// that were not there at Awake.
void UIMiniClassificationMenu::LookUp() {
    if (!canvasGroup)
        canvasGroup = gameObject->GetComponent<Engine::CanvasGroup>();
    if (!uiList) {
        if (auto* list = ScreenChildren::Get<UIList>(*gameObject, ListPath))
            uiList = list->SelfAs<UIList>();
    }
    if (!distLabel) {
        if (auto* label = ScreenChildren::Get<Engine::Text>(*gameObject, DistancePath))
            distLabel = label->SelfAs<Engine::Text>();
    }
}

std::string UIMiniClassificationMenu::ClassificationName() const {
    switch (type) {
        case MiniClassificationType::Sprint:
            return "Sprint";
        case MiniClassificationType::KOM:
            return "King Of The Mountains";
        case MiniClassificationType::None:
            break;
    }
    return "";
}

// The colour comes from the root race when the session is a racing one that has it, else from a
// fixed fallback: green for the sprint, red for the mountains. No line gives white.
Engine::Color UIMiniClassificationMenu::ClassificationColor() const {
    if (type == MiniClassificationType::None)
        return {1, 1, 1, 1};
    const bool sprint = type == MiniClassificationType::Sprint;
    const std::shared_ptr<Kelm::Session> shown = session.lock();
    const auto* racing = dynamic_cast<const Kelm::SessionRacing*>(shown.get());
    const std::shared_ptr<Kelm::Race> root = racing != nullptr ? racing->RootRace() : nullptr;
    // The sprint reads competition 1 and the mountains competition 2. A race with two competitions
    // therefore colours the sprint itself, while the mountains fall back to red.
    const std::size_t entry = sprint ? 1 : 2;
    if (root && entry < root->competitions.size())
        return root->competitions[entry].Color();
    return sprint ? Engine::Color{0, 1, 0, 1} : Engine::Color{1, 0, 0, 1};
}

bool UIMiniClassificationMenu::IsVisible() const {
    const Engine::CanvasGroup* group = canvasGroup.Get();
    // A panel in the middle of a fade counts as visible: alpha 0.01 is enough, only 0 or less is
    // hidden.
    return group != nullptr && group->alpha > 0.0f;
}

const std::vector<Kelm::PointsResult>* UIMiniClassificationMenu::Results() const {
    // The world holds the session while the panel reads it.
    auto* racing = dynamic_cast<Kelm::SessionRacing*>(session.lock().get());
    if (racing == nullptr)
        return nullptr;
    switch (type) {
        case MiniClassificationType::Sprint:
            return &racing->resultsSprint;
        case MiniClassificationType::KOM:
            return &racing->resultsKOM;
        case MiniClassificationType::None:
            break;
    }
    return nullptr;
}

void UIMiniClassificationMenu::Update() {
    const World* world = World::Instance();
    session = world != nullptr ? world->session : nullptr;
    // Without a live session the panel keeps what it last showed.
    if (session.expired())
        return;
    UpdateType();
    UpdateLabel();
}

void UIMiniClassificationMenu::UpdateType() {
    LookUp();
    // lastType is not touched while the panel is hidden, so a change made then is drawn on the
    // first update that finds it visible.
    if (type == lastType || !IsVisible())
        return;
    Engine::Log::Info("MiniClassification type {}", static_cast<int>(type));
    lastType = type;
    ScreenChildren::SetText(*gameObject, LabelPath, ClassificationName());
    // For the mountains the jersey stays white and the dots on it take the colour; otherwise the
    // dots are off and the jersey itself is coloured.
    const bool mountains = type == MiniClassificationType::KOM;
    if (auto* jersey = ScreenChildren::Get<Engine::Image>(*gameObject, JerseyPath))
        jersey->color = mountains ? Engine::Color{1, 1, 1, 1} : ClassificationColor();
    if (auto* polka = ScreenChildren::Get<Engine::Image>(*gameObject, PolkaPath)) {
        polka->SetEnabled(mountains);
        if (mountains)
            polka->color = ClassificationColor();
    }
    if (UIList* list = uiList.Get())
        list->Clear();
    UpdateList();
}

void UIMiniClassificationMenu::UpdateLabel() {
    Engine::Text* label = distLabel.Get();
    if (label == nullptr)
        return;
    // At a distance of 0 or below the label is emptied.
    label->SetPlainText(distanceToPoint > 0.0f
                            ? "In " + Vendor::GetDistanceString(distanceToPoint, Unit::Auto)
                            : std::string());
}

void UIMiniClassificationMenu::Classify(MiniClassificationType changed) {
    // Results for the other line are not on show, so they need no rebuild; they are read when type
    // changes to that line.
    if (changed == type)
        UpdateList();
}

// Removes the rows but leaves type and lastType alone, so the next rows come from Classify or from
// a change of type.
void UIMiniClassificationMenu::Reset() {
    LookUp();
    if (UIList* list = uiList.Get())
        list->Clear();
}

void UIMiniClassificationMenu::UpdateList() {
    LookUp();
    Engine::Log::Info("Update MiniClassification List");
    UIList* list = uiList.Get();
    const std::vector<Kelm::PointsResult>* results = Results();
    if (list == nullptr)
        return;
    // Stands in when there are no results, so the list is still built and old rows do not stay.
    static const std::vector<Kelm::PointsResult> none;
    list->Build<Kelm::PointsResult>(
        results != nullptr ? *results : none, [](const Kelm::PointsResult&) {},
        [](const Kelm::PointsResult& result, Engine::GameObject& row, int position) {
            TableRows::SetTextAt(row, "Pos/Position", std::to_string(position + 1));
            TableRows::SetTextAt(row, "Name",
                                 result.firstName + " " + Kelm::ToUpperText(result.lastName));
            // Points are cut, not rounded: 12.7 shows as "12 pts".
            TableRows::SetTextAt(
                row, "Points",
                std::to_string(static_cast<long long>(std::trunc(result.points))) + " pts");
            ResultRowLook::Flag(row, "Flag", result);
            // Rows alternate in opacity: positions 0, 2, 4 get 0.2 and positions 1, 3, 5 get 0.4.
            if (auto* background = row.GetComponent<Engine::Image>().Get())
                background->color.a = position % 2 == 0 ? 0.2f : 0.4f;
        });
    list->ScrollToEnd();
}

TAVRIN_REGISTER_COMPONENT(UIMiniClassificationMenu);
TAVRIN_SCREEN_CONTRACT(UIMiniClassificationMenu);
