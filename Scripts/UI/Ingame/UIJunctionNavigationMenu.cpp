/*
 * Turns the branches handed to BuildOptions into a row of buttons and keeps them matched to the
 * player's own rider. BuildOptions clears the old row, sorts the live branches, clones the
 * template once per branch and records the parts it must repaint. A tap goes to Choose, which
 * checks the branch and stores it on the RiderController, so the selection is not held here.
 * Update then moves the row, hides or shows the panel and has UpdateButtons repaint tints, arrows
 * and bars from the rider's current position.
 */
#include "Scripts/UI/Ingame/UIJunctionNavigationMenu.h"

#include <algorithm>
#include <string>

#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIDirectionArrow.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"

TAVRIN_REGISTER_COMPONENT(UIJunctionNavigationMenu);
TAVRIN_SCREEN_CONTRACT(UIJunctionNavigationMenu);

namespace {
// A missing path or component gives an empty handle, so callers test the result rather than the
// path.
template <typename T>
Engine::Handle<T> PartOf(Engine::GameObject& root, const char* path) {
    Engine::Transform* found = root.transform.Find(path);
    return found ? found->gameObject->GetComponent<T>() : Engine::Handle<T>();
}
}  // namespace

void UIJunctionNavigationMenu::Reflect(Engine::TypeBuilder<UIJunctionNavigationMenu>& t) {
    t.Field("uiOption", &UIJunctionNavigationMenu::uiOption);
}

// The paths under the template have to match the ones BuildOptions looks up in each clone. Without
// a template there is nothing to search, so one entry with a descriptive text stands in for them.
std::vector<ScreenPath> UIJunctionNavigationMenu::RequiredPaths(
    const UIJunctionNavigationMenu& screen) {
    std::vector<ScreenPath> paths{Requires<Engine::RectTransform>(ChoicesPath)};
    if (const Engine::GameObject* option = screen.uiOption.Get()) {
        paths.push_back(Requires<Engine::Button>("", option));
        paths.push_back(Requires<Engine::Image>("Route", option));
        paths.push_back(Requires<Engine::Text>("Route/Name", option));
        paths.push_back(Requires<Engine::RawImage>("Mask/Image", option));
        paths.push_back(Requires<UIDirectionArrow>("Arrow", option));
        paths.push_back(Requires<Engine::Image>("Arrow/Radial", option));
    } else {
        paths.push_back(ScreenPath{"(button template uiOption)", nullptr, nullptr});
    }
    return paths;
}

void UIJunctionNavigationMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIJunctionNavigationMenu::OnDestroy() {
    // Only the registered instance clears the handle; destroying another copy of the menu leaves
    // the current one reachable.
    if (instance.Get() == this)
        instance = {};
}

void UIJunctionNavigationMenu::Start() {
    // The container has to be found first, because ClearOptions removes the children through it,
    // including any placeholders the layout put there.
    LookUp();
    ClearOptions();
}

// Fills only empty handles, so it is cheap to repeat. BuildOptions calls it too and therefore does
// not depend on Start having run.
void UIJunctionNavigationMenu::LookUp() {
    if (!canvasGroup)
        canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (!choicesContainerRect)
        choicesContainerRect = PartOf<Engine::RectTransform>(*gameObject, ChoicesPath);
}

// Any missing link, from the world down to the controller, ends in null; callers treat that as
// having no own rider.
RiderController* UIJunctionNavigationMenu::OwnRider() const {
    const World* w = World::Instance();
    const Kelm::Session* session = w ? w->session.get() : nullptr;
    const Player* own = session ? session->myPlayer.Get() : nullptr;
    return own ? own->riderController.Get() : nullptr;
}

Engine::Handle<Kelm::JunctionOption> UIJunctionNavigationMenu::SelectedOption() const {
    const RiderController* rider = OwnRider();
    return rider ? rider->SelectedJunctionOption : Engine::Handle<Kelm::JunctionOption>();
}

void UIJunctionNavigationMenu::SetSelectedOption(
    const Engine::Handle<Kelm::JunctionOption>& option) {
    // Without an own rider the choice is dropped, as there is nowhere else to keep it.
    if (RiderController* rider = OwnRider())
        rider->SelectedJunctionOption = option;
}

// The row moves to 675 as soon as the spectating menu has any opacity, while Update hides the
// panel only from 0.5 on. At alpha 0.3 the row is therefore raised and can still be visible.
float UIJunctionNavigationMenu::parentY() const {
    const Engine::CanvasGroup* spectating = spectatingMenuCg.Get();
    return spectating != nullptr && spectating->alpha > 0.0f ? RowYSpectating : RowY;
}

void UIJunctionNavigationMenu::ClearOptions() {
    optionSimplexes.clear();
    if (Engine::RectTransform* container = choicesContainerRect.Get()) {
        Engine::Transform& choices = *container->transform;
        while (choices.ChildCount() > 0) {
            Engine::GameObject& child = *choices.GetChild(0)->gameObject;
            // Detaching lowers ChildCount at once, so the loop ends even if the destruction itself
            // takes effect later.
            child.transform.SetParent(nullptr, false);
            gameObject->Owner().Destroy(child);
        }
    }
    hasOptions = false;
    offered.clear();
}

void UIJunctionNavigationMenu::BuildOptions(const OptionList& options) {
    LookUp();
    ClearOptions();
    // Stored after ClearOptions, which empties offered. The list is kept as handed over, empty
    // handles included, while the buttons use the filtered copy below.
    offered = options;
    OptionList sorted;
    for (const auto& option : options) {
        if (option)
            sorted.push_back(option);
    }
    Engine::RectTransform* container = choicesContainerRect.Get();
    Engine::GameObject* templateObject = uiOption.Get();
    if (sorted.empty() || container == nullptr || templateObject == nullptr)
        return;
    // The sort key sets the order of the buttons along the row, and branches with equal keys keep
    // the order they were handed over in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a->TurnDirectionSort() < b->TurnDirectionSort();
    });
    // Every button shows the picture of the map being ridden.
    const World* world = World::Instance();
    const Kelm::Map* map = world && world->session ? world->session->map.get() : nullptr;
    const std::shared_ptr<Engine::Texture2D> picture =
        map ? RaceScreens::MapTexture(*map) : nullptr;
    // x is the offset of the next button. With two buttons 200 wide, the first stands at 0 and the
    // second at 200 + 140 = 340; the last one adds no gap.
    float x = 0;
    Engine::Handle<UIJunctionNavigationMenu> self = SelfAs<UIJunctionNavigationMenu>();
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const Engine::Handle<Kelm::JunctionOption>& option = sorted[i];
        Engine::Handle<Engine::GameObject> button =
            gameObject->Owner().Scenes().Instantiate(*templateObject, container->transform);
        if (!button)
            return;
        button->name = "Option" + std::to_string(i);
        button->SetActive(true);
        if (Engine::Text* name = PartOf<Engine::Text>(*button, "Route/Name").Get())
            name->SetText(option->routeName);
        if (Engine::RawImage* image = PartOf<Engine::RawImage>(*button, "Mask/Image").Get())
            image->texture = picture;
        if (Engine::Button* tap = button->GetComponent<Engine::Button>().Get()) {
            // The listener holds handles instead of pointers, so a tap does nothing once the menu
            // is gone, and Choose can find out that the branch has gone.
            tap->onClick.AddListener([self, option] {
                if (UIJunctionNavigationMenu* menu = self.Get())
                    menu->Choose(option);
            });
        }
        Engine::RectTransform& rect = Engine::RectTransform::Ensure(*button);
        rect.anchoredPosition = {x, 0.0f};
        x += rect.Width();
        if (i + 1 < sorted.size())
            x += Gap;
        // Parts the template lacks are stored as empty handles, which UpdateButtons skips one by
        // one.
        optionSimplexes.push_back({button, option, button->GetComponent<Engine::Image>(),
                                   PartOf<Engine::Image>(*button, "Route"),
                                   PartOf<Engine::Image>(*button, "Arrow/Radial"),
                                   PartOf<UIDirectionArrow>(*button, "Arrow")});
    }
    container->anchoredPosition = {-(x - Gap) / 2.0f, parentY()};
    hasOptions = true;
    // Paints the new buttons now, so they don't show the template's colours until the next Update.
    UpdateButtons();
}

void UIJunctionNavigationMenu::Choose(const Engine::Handle<Kelm::JunctionOption>& option) {
    // Comes before the checks, so a tap that is refused below still gets its click.
    if (GameUI* ui = GameUI::Instance())
        ui->Click();
    const RiderController* rider = OwnRider();
    const Kelm::JunctionOption* branch = option.Get();
    // The branch must still exist, have a breakCp and lie on the spline the rider is closest to;
    // otherwise the earlier selection stays.
    if (rider == nullptr || branch == nullptr || !branch->breakCp ||
        branch->spline() != rider->closestSpline)
        return;
    // A branch the rider has already passed can no longer be taken.
    if (branch->GetDistanceFrom(rider->closestRouteTF, rider->RouteNormal) <= 0.0f)
        return;
    SetSelectedOption(option);
}

void UIJunctionNavigationMenu::Update() {
    LookUp();
    if (Engine::RectTransform* container = choicesContainerRect.Get())
        container->anchoredPosition.y = parentY();
    const RiderController* rider = OwnRider();
    // Losing the own rider empties the panel once; hasOptions keeps this from repeating every
    // frame.
    if (rider == nullptr && hasOptions)
        ClearOptions();
    const Engine::CanvasGroup* spectating = spectatingMenuCg.Get();
    // While the rider is turning the panel is only hidden. Its buttons stay and come back when the
    // turn ends.
    const bool visible =
        (spectating == nullptr || spectating->alpha < 0.5f) && !(rider && rider->IsTurning());
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        GameUI::ToggleCanvasGroup(*group, visible, 0);
    UpdateButtons();
}

void UIJunctionNavigationMenu::UpdateButtons() {
    const RiderController* rider = OwnRider();
    const Engine::Handle<Kelm::JunctionOption> selected = SelectedOption();
    for (const JunctionOptionSimplex& simplex : optionSimplexes) {
        const Kelm::JunctionOption* branch = simplex.option.Get();
        // A branch that no longer exists leaves its button as last painted.
        if (branch == nullptr)
            continue;
        const Engine::Color tint =
            simplex.option == selected ? Engine::Color(0, 0, 1, 1) : Engine::Color(0, 0, 0, 1);
        if (Engine::Image* image = simplex.image.Get())
            image->color = tint;
        if (Engine::Image* name = simplex.nameImage.Get())
            name->color = tint;
        // The tint above needs only the branch, but the distance needs the rider's place on the
        // route. Without it the arrow and bar keep their last state.
        if (!branch->joinCp || rider == nullptr || !rider->closestCp)
            continue;
        const float d = branch->GetDistanceFrom(rider->closestRouteTF, rider->RouteNormal);
        if (UIDirectionArrow* arrow = simplex.arrow.Get())
            arrow->turnDirection = branch->turnDirection;
        // The bar is empty at JunctionDistMin and full at JunctionDistMin + JunctionDist; halfway
        // between them the fill is 0.5.
        if (Engine::Image* bar = simplex.circularBar.Get())
            bar->SetFillAmount((d - World::JunctionDistMin) / World::JunctionDist);
    }
}
