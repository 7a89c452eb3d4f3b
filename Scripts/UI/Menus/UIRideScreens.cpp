// The in-race and after-ride screens behind what a ride tells them.
#include "Scripts/Content/Rider.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameChat.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Ingame/UIIngameSlider.h"
#include "Scripts/UI/Ingame/UIIngameWorkoutList.h"
#include "Scripts/UI/Ingame/UIJunctionNavigationMenu.h"
#include "Scripts/UI/Ingame/UIThumbsUpMenu.h"
#include "Scripts/UI/Ingame/UIWidgets.h"
#include "Scripts/UI/Menus/UIActivityMenu.h"
#include "Scripts/UI/Menus/UIIngameRidersMenu.h"
#include "Scripts/UI/Menus/UIMiniClassificationMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/UIDraggableRect.h"
#include "Scripts/UI/UINametag.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RideScreens.h"

namespace {

// The first object named `name` below `root`, depth first.
Engine::GameObject* FindBelow(Engine::Transform& root, const std::string& name) {
    // The root itself is not compared, only what lies below it. A child's whole subtree is
    // searched before its next sibling, so a match deep in an earlier branch wins over a direct
    // child further on.
    for (int i = 0; i < root.ChildCount(); ++i) {
        Engine::Transform* child = root.GetChild(i);
        if (child->gameObject->name == name)
            return child->gameObject;
        if (Engine::GameObject* found = FindBelow(*child, name))
            return found;
    }
    // Null tells the caller one level up to go on with its next child, and the outermost caller
    // that there is no such object.
    return nullptr;
}

// Passes what a ride reports on to the screens that show it. Screens are looked up when a call
// comes in and are not kept, so one that appears or goes away between two calls needs no notice
// here. Where the lookup gives null, the call does nothing or returns an empty handle, false or 0.
class UIRideScreens final : public RideScreens {
public:
    void AddRider(const Engine::Handle<Player>& player) override {
        if (UIIngameRidersMenu* list = UIIngameRidersMenu::Instance())
            list->AddPlayer(player);
    }
    void RemoveRider(const Engine::Handle<Player>& player) override {
        if (UIIngameRidersMenu* list = UIIngameRidersMenu::Instance())
            list->RemovePlayer(player);
    }
    void ResetRiders() override {
        if (UIIngameRidersMenu* list = UIIngameRidersMenu::Instance())
            list->ResetPlayers();
    }
    void SetRidersFilter(RidersMenuFilter filter) override {
        if (UIIngameRidersMenu* list = UIIngameRidersMenu::Instance())
            list->SetFilter(filter);
    }
    // Copies the template held by UIWidgets for one rider and returns the UINametag on the copy.
    // An empty handle comes back when the widgets, the player, the template or the new widget is
    // missing.
    Engine::Handle<RiderNametag> MakeNametag(const Engine::Handle<Player>& player) override {
        UIWidgets* widgets = UIWidgets::Instance();
        Player* rider = player.Get();
        if (widgets == nullptr || rider == nullptr)
            return {};
        // An object named "Nametag" inside the rider is preferred as the anchor of the tag; a
        // rider without one is anchored at its own object instead.
        Engine::GameObject* head = FindBelow(rider->gameObject->transform, "Nametag");
        Engine::GameObject* tagTemplate = widgets->nametagTemplate.Get();
        if (tagTemplate == nullptr)
            return {};
        // Named after the rider once the tag is bound to it.
        Engine::Handle<Engine::GameObject> tag = widgets->AddWidget(
            *tagTemplate, "Nametag_", head ? head->Self() : rider->gameObject->Self());
        if (!tag)
            return {};
        // Switched on explicitly, so that the tag shows whether or not the template is kept
        // inactive.
        tag->SetActive(true);
        // A component that came with the template is reused; one is added only when none is found,
        // so a tag does not end up with two.
        Engine::Handle<UINametag> component = tag->GetComponent<UINametag>();
        if (!component)
            component = tag->AddComponent<UINametag>();
        return component;
    }
    void ShowClassificationButton() override {
        if (UIIngameMenu* menu = UIIngameMenu::Instance())
            menu->ShowClassificationButton();
    }
    // The two steps do not depend on each other: the drawer moves even without a chat screen, and
    // the message is added even without a drawer.
    void ShowChatMessage(int sender, const std::string& text, bool direct) override {
        if (UIIngameChat* chat = UIIngameChat::Instance())
            chat->AddChatMessage(sender, text, direct);
        // The drawer goes up so that it covers no bubble.
        if (UIDraggableRect* drawer = UIIngameSlider::Instance())
            drawer->GoToMax();
    }
    void ShowThumbsUp(const std::string& text) override {
        if (UIThumbsUpMenu* notice = UIThumbsUpMenu::Instance())
            notice->ShowThumbsUp(text);
    }
    void HideControlButtons() override {
        if (UIIngameMenu* menu = UIIngameMenu::Instance())
            menu->HideControlButtons();
    }
    void ResetInRaceDrawer(bool online) override { UIIngameSlider::ResetFor(online); }
    void ShowPointAhead(Kelm::MiniClassificationType type, float distanceToPoint) override {
        if (UIMiniClassificationMenu* mini = UIMiniClassificationMenu::Instance()) {
            // UpdateType takes no argument and so can learn the new type only from the field,
            // which is why the field is set first. The distance follows last, when the panel
            // already stands for the point it belongs to.
            mini->type = type;
            mini->UpdateType();
            mini->SetDistanceToPoint(distanceToPoint);
        }
    }
    void Classified(Kelm::MiniClassificationType type) override {
        if (UIMiniClassificationMenu* panel = UIMiniClassificationMenu::Instance())
            panel->Classify(type);
    }
    void ResetPointsPanel() override {
        if (UIMiniClassificationMenu* panel = UIMiniClassificationMenu::Instance())
            panel->Reset();
    }
    void ShowJunctionOptions(
        const std::vector<Engine::Handle<Kelm::JunctionOption>>& options) override {
        if (UIJunctionNavigationMenu* menu = UIJunctionNavigationMenu::Instance())
            menu->BuildOptions(options);
    }
    void HideWorkoutList() override {
        if (UIIngameWorkoutList* list = UIIngameWorkoutList::Instance())
            list->ShowWorkoutList(false);
    }
    // 0 is returned both for a missing list and for a delta of zero, so the caller can't tell the
    // two apart.
    float WorkoutCompliance() const override {
        const UIIngameWorkoutList* list = UIIngameWorkoutList::Instance();
        return list ? list->ComplianceDelta() : 0.0f;
    }
    // Returns whether the summary took over. On false, `then` is dropped without being called, so
    // the caller has to go on by itself; on true, it has been handed to the summary along with the
    // activity.
    bool ShowRideSummary(std::shared_ptr<Kelm::Activity> activity, std::function<void()> then,
                         const std::string& returnMenu) override {
        UIActivityMenu* summary = UIActivityMenu::Instance();
        if (summary == nullptr)
            return false;
        summary->ShowActivity(std::move(activity), std::move(then), returnMenu);
        return true;
    }
    void ShowRaceResult(std::shared_ptr<Kelm::RaceResult> result, int mode,
                        const std::string& fromMenu) override {
        Kelm::UIService::ShowRaceResult(std::move(result), mode, fromMenu);
    }
    // False means only that there is no start UI; true does not say whether a menu of that name
    // was found.
    bool ShowStartMenu(const std::string& menu) override {
        GameUI* start = Kelm::UIService::StartUI();
        if (start == nullptr)
            return false;
        start->ShowMenu(menu);
        return true;
    }
    bool HasStartScreen() const override { return UIStart::Instance() != nullptr; }
    void StartFromSplash() override {
        if (UIStart* start = UIStart::Instance())
            start->StartGameFromSplash();
    }
};

// It keeps no state, so one for the whole program serves.
UIRideScreens screens;
// Registers the screens as a side effect of static initialisation; the value itself carries
// nothing. Objects of one source file are initialised in the order they are defined, so `screens`
// has to stay above this line. It lives as long as the program, so the registered pointer stays
// valid while a ride runs.
[[maybe_unused]] const bool registered = [] {
    RideScreens::Register(&screens);
    return true;
}();

}  // namespace
