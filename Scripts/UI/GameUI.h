#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "Scripts/World/MenuScreens.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class Vendor;
namespace Engine {
class Camera;
}

namespace Kelm {
class KitItem;
class Map;
class Route;
class Team;
struct Country;
}  // namespace Kelm

// The callbacks of the Confirm and Input dialogs.
using OnConfirmDelegate = std::function<void()>;
using OnInputConfirmDelegate = std::function<void(const std::string&)>;

// A menu container: its named child objects are its menus, shown and hidden by name through
// their canvas groups (never deactivated, so hidden menus keep running). Showing a primary
// menu hides the others; a menu tagged "HoverMenu" overlays them. Show and hide messages
// ("OnShowMenu" / "OnHideMenu" + name) go through the container's tree so that each screen
// rebuilds itself. The container also owns the standard dialogs and their callbacks.
class GameUI : public MenuScreens {
    TAVRIN_COMPONENT(GameUI, MenuScreens)
public:
    static void Reflect(Engine::TypeBuilder<GameUI>& t);
    static std::vector<ScreenPath> RequiredPaths(const GameUI& ui);

    static constexpr int UILayer = 5;
    static constexpr const char* HoverMenuTag = "HoverMenu";
    static constexpr const char* DefaultInputPlaceholder = "Enter your input here...";
    // Above this time scale menus fade; at or below it they switch at once.
    static constexpr float TransitionTimeScale = 0.999f;

    Engine::Handle<Vendor> vendor;
    OnConfirmDelegate onConfirmDelegate;
    OnInputConfirmDelegate onInputConfirmDelegate;
    std::function<void()> onDenyDelegate;
    std::string currentPrimaryMenu;
    // The primary menu shown before the current one, for a menu that refuses to open.
    std::string previousPrimaryMenu;
    bool defaultMenuShown = false;
    // Due time of a scheduled small loading panel on the frame clock; 0 when none.
    double loadingMiniDelayedStart = 0.0;
    std::string loadingMiniDelayedMessage;
    std::optional<Engine::UIAnimationClip> menuTransitionClip;
    // Layout settings.
    std::vector<std::string> menus;
    std::string defaultMenu;
    bool showDefaultMenuOnStart = true;
    bool transitions = true;
    bool broadcastsEvents = true;
    Engine::Handle<Engine::GameObject> broadcastReceiver;

    // The global container (the data store's mainGameUI); nullptr without one.
    static GameUI* Instance();

    // Menus.
    Engine::GameObject* GetMenu(std::string_view name) const override;
    void ShowMenu(const std::string& name, bool shouldBroadcast = true) override;
    void ShowMenuImmediate(const std::string& name, bool shouldBroadcast = true);
    void HideMenu(const std::string& name) override;
    void HideMenuImmediate(const std::string& name, bool shouldBroadcast = true) override;
    void HideAllMenus(bool immediate) override;
    void HideAllMenusImmediate(bool shouldBroadcast = true);
    void ShowDefaultMenu();
    void ShowDefault();
    bool IsMenuShowing(std::string_view name) const;
    const std::string& GetCurrentPrimaryMenu() const { return currentPrimaryMenu; }
    // Back to the primary menu shown before this one (the default menu when there was none);
    // called by a show handler, it stops the refused menu from showing.
    void ShowPreviousMenu();
    bool IsBusy() const;
    void Click() override;
    void ShowMenuTap(const std::string& name);
    void HideMenuTap(const std::string& name);

    void DoMenuTransition(Engine::CanvasGroup& canvasGroup, bool toShow);

    // Dialogs and pickers.
    void Notice(const std::string& message) override;
    void NoticeImmediate(const std::string& message);
    void NoticeTap(const std::string& message);
    void Confirm(const std::string& message, OnConfirmDelegate onConfirm,
                 std::function<void()> onDeny = {}) override;
    // A confirmation whose message carries the dialog's own markup (a colour, a style). Names
    // and other outside text inside it must come through Engine::RichText::Escape.
    void ConfirmMarkup(const std::string& markup, OnConfirmDelegate onConfirm,
                       std::function<void()> onDeny = {});
    void ConfirmChoice();
    void DenyChoice();
    void Input(const std::string& message, OnInputConfirmDelegate onConfirm);
    void Input(const std::string& message, const std::string& placeholder,
               OnInputConfirmDelegate onConfirm) override;
    void HiddenInput(const std::string& message, const std::string& placeholder,
                     OnInputConfirmDelegate onConfirm);
    void ConfirmInput();
    void Loading(const std::string& message) override;
    void HideLoading() override;
    void HideLoadingDelayed(float delay) override;
    void LoadingMini(const std::string& message) override;
    void LoadingMiniDelayed(const std::string& message, float delay) override;
    void HideLoadingMini() override;
    void ShowColorPicker(Engine::GameObject* square, const Engine::Color& color);
    void ShowMapPicker(Engine::GameObject* listenerGob);
    void ShowMapPicker(std::shared_ptr<Kelm::Map> map, Engine::GameObject* listenerGob);
    // The route picker and the route editor of this interface, for a listener screen.
    void ShowRoutePicker(std::shared_ptr<Kelm::Map> map, std::shared_ptr<Kelm::Route> route,
                         Engine::GameObject* listenerGob, bool online);
    void ShowRouteEditor(std::shared_ptr<Kelm::Map> map, std::shared_ptr<Kelm::Route> route,
                         Engine::GameObject* listenerGob);

    // Pointer and screen. Pointer 0 of the event system is the mouse; higher ids are touches.
    static Engine::Vector2 PointerPosition() { return GetCurrentPointerPosition(); }
    static Engine::Vector2 GetCurrentPointerPosition();
    static std::vector<Engine::PointerEventData> ActiveTouches();
    static Engine::Camera* GetCurrentPointerEventCamera();
    static Engine::Vector2 WorldToViewportPoint(const Engine::Vector3& worldPos,
                                                const Engine::Camera& cam);
    static Engine::Vector2 WorldToScreenSpace(const Engine::Vector3& worldPos,
                                              const Engine::Camera& cam,
                                              const Engine::RectTransform& canvas);
    static Engine::Vector2 WorldToScreenSpace(const Engine::Vector2& viewportPos,
                                              const Engine::Camera* cam,
                                              const Engine::RectTransform& canvas);
    static Engine::Vector2 WorldToScreenSpaceFull(const Engine::Vector3& worldPos,
                                                  const Engine::Camera& camera,
                                                  const Engine::RectTransform& canvas);
    static Engine::Vector3 ScreenCast(const Engine::Vector2& mousePosition,
                                      const Engine::Camera& camera, int layerMask);
    static Engine::Vector3 GetWorldPinPoint(const Engine::Vector2& screenPoint,
                                            const Engine::Camera& camera, int rcastMask);
    static bool IsPointerOverObject(const Engine::GameObject& target);
    static bool IsPointerOverObjects(const std::vector<const Engine::GameObject*>& targets);
    static bool IsPointerOverUIElement();

    // Decorations.
    static void UpdateFlag(Engine::Image& flag, const Kelm::Country& country);
    static void UpdateRankingSlider(Engine::GameObject& container, float seasonPoints);
    static void UpdateXPSlider(Engine::GameObject& container, float xp, float nextXPFill);
    static void UpdateRankBadge(Engine::Image& badge, int rank, int res);
    static void UpdateCategoryIcon(Engine::Image& icon, const std::string& categoryLetter);
    // Gives every image under `root` (itself included, inactive ones too) whose layout names
    // a sprite but which has no pixels yet the interface picture of that name (content/ui),
    // once pooled for all. An unknown name leaves the image its plain colour.
    static void LoadLayoutSprites(Engine::GameObject& root);
    static void DecorateClothingMask(Engine::GameObject& mask, const Kelm::KitItem* kitItem);
    static void DecorateClothingMask(Engine::GameObject& mask, const std::string& resourceId);
    static void DecorateClothingMask(Engine::GameObject& mask, const Kelm::Team* team);
    static constexpr const char* DefaultJerseyId = "KitJerseys_Brac";
    static constexpr float RankingSliderFullPoints = 7000.0f;

protected:
    void Start() override;
    void Update() override;

private:
    // The menu's canvas group, added when the layout gave it none.
    static Engine::CanvasGroup& MenuGroup(Engine::GameObject& menu);
    bool ReceiverCoversThisTree() const;
    void Broadcast(const std::string& message, Engine::GameObject* menu);
    void BroadcastHide(const std::string& name);
    // The fading and the immediate forms differ only in their warning, how the other menus
    // are hidden and the last step.
    void ShowMenuWith(const std::string& name, bool shouldBroadcast, bool immediate);
    void HideMenuWith(const std::string& name, bool immediate);
    void WriteText(std::string_view path, std::string_view text) const;
    void RestartProgressBar(std::string_view path) const;
    void ShowInput(const std::string& message, const std::string& placeholder,
                   OnInputConfirmDelegate onConfirm, Engine::InputField::ContentType type);
    Engine::Routine HideLoadingAfter(float delay);
    static void FillBar(Engine::GameObject& container, float fraction);
};
