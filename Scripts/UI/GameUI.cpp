/*
 * Switches between named child menus and runs the shared dialogs on top of that. Showing and
 * hiding by name meet in ShowMenuWith and HideMenuWith, which find the child, update
 * currentPrimaryMenu, broadcast to the screens and then set the canvas group, at once or through
 * DoMenuTransition. Broadcast handlers may show another menu or destroy this one, so the state is
 * written before a broadcast and checked again after it. A dialog fills in its texts, shows its
 * menu and stores its callbacks, which ConfirmChoice, DenyChoice and ConfirmInput later run.
 */
#include "Scripts/UI/GameUI.h"

#include <array>

#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/UIMapPicker.h"
#include "Scripts/UI/Menus/UIRouteEditor.h"
#include "Scripts/UI/Menus/UIRoutePicker.h"
#include "Scripts/UI/UIColorPicker.h"

using Engine::CanvasGroup;
using Engine::GameObject;
using Engine::Log;

namespace {

// HideAllMenus skips these, so a change of primary menu leaves a loading panel up. Hiding one by
// its own name still works, and that is how HideLoading and HideLoadingMini take theirs down.
constexpr std::array<std::string_view, 3> NeverHidden = {"Loading", "LoadingMini", "AssetBundle"};

}  // namespace

void GameUI::Reflect(Engine::TypeBuilder<GameUI>& t) {
    t.Field("menus", &GameUI::menus)
        .Field("defaultMenu", &GameUI::defaultMenu)
        .Field("showDefaultMenuOnStart", &GameUI::showDefaultMenuOnStart)
        .Field("transitions", &GameUI::transitions)
        .Field("broadcastsEvents", &GameUI::broadcastsEvents)
        .Field("broadcastReceiver", &GameUI::broadcastReceiver);
    t.Message("ShowMenuTap", &GameUI::ShowMenuTap)
        .Message("HideMenuTap", &GameUI::HideMenuTap)
        .Message("NoticeTap", &GameUI::NoticeTap)
        .Message("ConfirmChoice", &GameUI::ConfirmChoice)
        .Message("DenyChoice", &GameUI::DenyChoice)
        .Message("ConfirmInput", &GameUI::ConfirmInput);
}

// Callers must expect nullptr: there may be no store, the store may hold no container, or the one
// it holds may be of another class, which the cast turns into nullptr.
GameUI* GameUI::Instance() {
    Vendor* store = Vendor::Instance();
    return store != nullptr ? dynamic_cast<GameUI*>(store->mainGameUI.Get()) : nullptr;
}

// --- Lifecycle ----------------------------------------------------------------------

void GameUI::Start() {
    if (Vendor* store = Vendor::Instance()) {
        vendor = store->SelfAs<Vendor>();
        // Each container reads the clip once; it is small and needs no pooling.
        if (auto clip = store->GetAndPool<UIClipAsset>("MenuTransition", "UI", false))
            menuTransitionClip = clip->clip;
    }
    if (!menuTransitionClip)
        Log::Warning("GameUI {}: no menu transition clip; menus switch without fades",
                     gameObject->name);
    // Menus are put away before the default one opens; in the other order the default menu would
    // be hidden again at once. Start hides without fades, so the layout's initial state does not
    // fade out on screen.
    HideAllMenus(true);
    ShowDefaultMenu();
}

void GameUI::Update() {
    if (loadingMiniDelayedStart > 0.0 && Engine::Time::TimeSinceStart() > loadingMiniDelayedStart) {
        // Cleared before the panel opens, since LoadingMini leaves the due time alone and the
        // panel would otherwise restart in every later frame.
        loadingMiniDelayedStart = 0.0;
        LoadingMini(loadingMiniDelayedMessage);
    }
}

// --- Menus --------------------------------------------------------------------------

GameObject* GameUI::GetMenu(std::string_view name) const {
    // The name is looked up among the children, not in the menus list. A child missing from that
    // list can therefore be shown by name, but HideAllMenus will not hide it again.
    if (name.empty())
        return nullptr;
    Engine::Transform* found = transform->Find(name);
    return found != nullptr ? found->gameObject : nullptr;
}

CanvasGroup& GameUI::MenuGroup(GameObject& menu) {
    if (auto group = menu.GetComponent<CanvasGroup>())
        return *group;
    return *menu.AddComponent<CanvasGroup>();
}

bool GameUI::ReceiverCoversThisTree() const {
    const GameObject* receiver = broadcastReceiver.Get();
    return receiver != nullptr && transform->IsChildOf(receiver->transform);
}

// Sends the named message, such as OnShowMenuInput, through the tree and to the receiver, and the
// plain OnShowMenu to the shown menu alone. The caller has already checked broadcastsEvents;
// BroadcastHide checks it itself.
void GameUI::Broadcast(const std::string& name, GameObject* menu) {
    const std::string message = "OnShowMenu" + name;
    // A receiver above this container reaches this tree too; each screen hears a show once.
    if (!ReceiverCoversThisTree())
        gameObject->BroadcastMessage(message);
    if (menu != nullptr)
        menu->BroadcastMessage("OnShowMenu");
    // The handle is read only now, because a handler run by the broadcasts above may have
    // destroyed the receiver.
    if (GameObject* receiver = broadcastReceiver.Get())
        receiver->BroadcastMessage(message);
}

// Hiding has no plain form of the message for the menu itself, and broadcastsEvents alone decides
// whether anything is sent.
void GameUI::BroadcastHide(const std::string& name) {
    if (!broadcastsEvents)
        return;
    const std::string message = "OnHideMenu" + name;
    if (!ReceiverCoversThisTree())
        gameObject->BroadcastMessage(message);
    if (GameObject* receiver = broadcastReceiver.Get())
        receiver->BroadcastMessage(message);
}

void GameUI::ShowMenu(const std::string& name, bool shouldBroadcast) {
    ShowMenuWith(name, shouldBroadcast, false);
}

void GameUI::ShowMenuImmediate(const std::string& name, bool shouldBroadcast) {
    ShowMenuWith(name, shouldBroadcast, true);
}

// Opens a menu in a fixed order: remember the old primary menu, hide the others, record the new
// name, broadcast, then make the menu visible. Screens thus rebuild themselves before their menu
// appears. A hover menu skips the first three steps and leaves both primary names as they are.
void GameUI::ShowMenuWith(const std::string& name, bool shouldBroadcast, bool immediate) {
    GameObject* menu = GetMenu(name);
    if (menu == nullptr) {
        Log::Warning("{}GameUI no such menu '{}'", immediate ? "" : "Show: ", name);
        return;
    }
    // A handle instead of the bare pointer, so that the menu's destruction by a handler can be
    // noticed after the broadcast.
    Engine::Handle<GameObject> held = menu->Self();
    if (!menu->CompareTag(HoverMenuTag)) {
        // Must come before HideAllMenus, which clears currentPrimaryMenu when it hides that menu.
        // Showing the current menu again keeps the older name, so the way back does not lead to
        // the menu itself.
        if (!currentPrimaryMenu.empty() && currentPrimaryMenu != name)
            previousPrimaryMenu = currentPrimaryMenu;
        HideAllMenus(immediate);
        // Set after the hiding, which would clear it, and before the broadcast, so that a handler
        // calling ShowPreviousMenu finds this menu as the current one.
        currentPrimaryMenu = name;
    }
    if (broadcastsEvents && shouldBroadcast)
        Broadcast(name, menu);
    if (!held)
        return;
    // A show handler that refused its menu and moved on to another one wins.
    if (!held->CompareTag(HoverMenuTag) && currentPrimaryMenu != name)
        return;
    if (immediate) {
        // A fade still running would go on writing the opacity over the state set below.
        if (auto animation = held->GetComponent<Engine::UIAnimation>())
            animation->Stop();
        ShowCanvasGroup(MenuGroup(*held), true);
    } else if (transitions && Engine::Time::TimeScale() > TransitionTimeScale) {
        DoMenuTransition(MenuGroup(*held), true);
    } else {
        ShowCanvasGroup(MenuGroup(*held), true);
    }
}

void GameUI::HideMenu(const std::string& name) {
    HideMenuWith(name, false);
}

void GameUI::HideMenuImmediate(const std::string& name, bool /*shouldBroadcast*/) {
    HideMenuWith(name, true);
}

void GameUI::HideMenuWith(const std::string& name, bool immediate) {
    GameObject* menu = GetMenu(name);
    if (menu == nullptr) {
        Log::Warning("{}GameUI no such menu '{}'", immediate ? "" : "Hide: ", name);
        return;
    }
    Engine::Handle<GameObject> held = menu->Self();
    // Cleared before the broadcast, so hide handlers no longer see this menu as current.
    // previousPrimaryMenu stays, which keeps the way back open.
    if (name == currentPrimaryMenu)
        currentPrimaryMenu.clear();
    BroadcastHide(name);
    if (!held)
        return;
    if (immediate) {
        if (auto animation = held->GetComponent<Engine::UIAnimation>())
            animation->Stop();
        HideCanvasGroup(MenuGroup(*held), true, 0.0f);
    } else if (transitions && Engine::Time::TimeScale() >= TransitionTimeScale) {
        DoMenuTransition(MenuGroup(*held), false);
    } else {
        HideCanvasGroup(MenuGroup(*held), true, 0.0f);
    }
}

// Goes through the whole list whether a menu is visible or not, so hidden menus get their hide
// message too. Hover menus are included, and so is the menu that ShowMenuWith is about to show.
void GameUI::HideAllMenus(bool immediate) {
    // A copy: a hide handler may change the list.
    const std::vector<std::string> listed = menus;
    for (const std::string& name : listed) {
        if (std::find(NeverHidden.begin(), NeverHidden.end(), name) != NeverHidden.end())
            continue;
        if (immediate)
            HideMenuImmediate(name, true);
        else
            HideMenu(name);
    }
}

void GameUI::HideAllMenusImmediate(bool /*shouldBroadcast*/) {
    HideAllMenus(true);
}

// Opens the default menu once in the container's life; later calls do nothing. ShowDefault is the
// form for returning to it at any time.
void GameUI::ShowDefaultMenu() {
    if (!defaultMenu.empty() && showDefaultMenuOnStart && !defaultMenuShown) {
        ShowMenuImmediate(defaultMenu, true);
        defaultMenuShown = true;
    }
}

// With A shown and B refusing to open, B's handler finds B current and A previous. Showing A makes
// A current and B previous, and the outer ShowMenuWith for B then stops because the current name
// is no longer B. A further call would lead to B again.
void GameUI::ShowPreviousMenu() {
    const std::string back = previousPrimaryMenu.empty() ? defaultMenu : previousPrimaryMenu;
    if (!back.empty() && back != currentPrimaryMenu) {
        ShowMenuImmediate(back, true);
        return;
    }
    // Nothing to go back to, so the current menu is just hidden. The name is copied because
    // HideMenuWith takes it by reference and clears currentPrimaryMenu, which would empty it
    // before the hide message is built.
    const std::string refused = currentPrimaryMenu;
    if (!refused.empty())
        HideMenuImmediate(refused);
}

// Does nothing when the default menu is already current, as showing it again would hide it and
// replay its fade.
void GameUI::ShowDefault() {
    if (!defaultMenu.empty() && defaultMenu != currentPrimaryMenu)
        ShowMenu(defaultMenu, true);
}

// A menu fading out counts as showing while its opacity is above 0. One without a canvas group has
// nothing to hide it by and counts as showing; a missing one does not.
bool GameUI::IsMenuShowing(std::string_view name) const {
    GameObject* menu = GetMenu(name);
    if (menu == nullptr)
        return false;
    auto group = menu->GetComponent<CanvasGroup>();
    return group ? group->alpha > 0.0f : true;
}

bool GameUI::IsBusy() const {
    return IsMenuShowing("Input") || IsMenuShowing("Confirm") || IsMenuShowing("Loading");
}

// The handle is filled in Start, so without a store taps make no sound and still work.
void GameUI::Click() {
    if (Vendor* store = vendor.Get())
        store->PlaySFXClick();
}

void GameUI::ShowMenuTap(const std::string& name) {
    ShowMenu(name, true);
    Click();
}

void GameUI::HideMenuTap(const std::string& name) {
    HideMenu(name);
    Click();
}

// --- Canvas groups ------------------------------------------------------------------

void GameUI::DoMenuTransition(CanvasGroup& canvasGroup, bool toShow) {
    // One clip serves both directions: showing plays it forwards from its start, hiding backwards
    // from its end. The animation component and the clip are added on a menu's first transition
    // and reused afterwards.
    GameObject& menu = *canvasGroup.gameObject;
    if (!menuTransitionClip) {
        ToggleCanvasGroup(canvasGroup, toShow, 0.0f);
        return;
    }
    auto animation = menu.GetComponent<Engine::UIAnimation>();
    if (!animation)
        animation = menu.AddComponent<Engine::UIAnimation>();
    if (!animation->HasClip(menuTransitionClip->name))
        animation->AddClip(*menuTransitionClip);
    // A menu already more than half visible is not faded in again. Shown at opacity 0.7 it jumps
    // to its full state, at 0.3 the fade restarts from the beginning. Hiding mirrors this below
    // 0.5.
    if (toShow && canvasGroup.alpha > 0.5f) {
        animation->Stop();
        ShowCanvasGroup(canvasGroup, true);
        return;
    }
    if (!toShow && canvasGroup.alpha < 0.5f) {
        animation->Stop();
        HideCanvasGroup(canvasGroup, true, 0.0f);
        return;
    }
    // The clip starts playing first and the end state is written over its first sample: the
    // opacity reads as the end state until the clip's next step, so a hide followed at once by
    // a show (a primary menu shown again) replays the fade-in from its start.
    animation->Play(menuTransitionClip->name, toShow ? 1.0f : -1.0f, toShow ? 0.0f : 1.0f);
    ToggleCanvasGroup(canvasGroup, toShow, 0.0f);
}

// --- Dialogs ------------------------------------------------------------------------

void GameUI::WriteText(std::string_view path, std::string_view text) const {
    // A missing label is only logged, so a dialog with an incomplete layout still opens and can be
    // answered.
    Engine::Transform* found = transform->Find(path);
    Engine::Handle<Engine::Text> label =
        found != nullptr ? found->gameObject->GetComponent<Engine::Text>() : nullptr;
    if (!label) {
        Log::Warning("GameUI {} has no text '{}'", gameObject->name, path);
        return;
    }
    label->SetPlainText(text);
}

// Plays from position 0, so a bar already running starts over for the new message. A missing bar
// is passed over without a warning; RequiredPaths is where it is asked for.
void GameUI::RestartProgressBar(std::string_view path) const {
    Engine::Transform* found = transform->Find(path);
    if (found == nullptr)
        return;
    if (auto animation = found->gameObject->GetComponent<Engine::UIAnimation>())
        animation->Play("ProgressBar", 1.0f, 0.0f);
}

// The text is written first, so the panel does not appear with the previous message. Like the
// other dialogs it is an ordinary menu: its tag decides whether it overlays the primary menu or
// replaces it.
void GameUI::Notice(const std::string& message) {
    WriteText("Notice/Panel/Message", message);
    ShowMenu("Notice", true);
}

void GameUI::NoticeImmediate(const std::string& message) {
    WriteText("Notice/Panel/Message", message);
    ShowMenuImmediate("Notice", true);
}

void GameUI::NoticeTap(const std::string& message) {
    Click();
    Notice(message);
}

void GameUI::Confirm(const std::string& message, OnConfirmDelegate onConfirm,
                     std::function<void()> onDeny) {
    Log::Info("Confirm: {}", message);
    WriteText("Confirm/Panel/Message", message);
    ShowMenu("Confirm", true);
    // Both callbacks are replaced together, an absent onDeny included, so a denial from an earlier
    // question cannot run for this one. There is one pair only: a second Confirm before an answer
    // drops the first pair.
    onConfirmDelegate = std::move(onConfirm);
    onDenyDelegate = std::move(onDeny);
}

void GameUI::ConfirmMarkup(const std::string& markup, OnConfirmDelegate onConfirm,
                           std::function<void()> onDeny) {
    // The label is looked up here because WriteText would escape the markup and show its tags as
    // text.
    Engine::Transform* found = transform->Find("Confirm/Panel/Message");
    auto label = found != nullptr ? found->gameObject->GetComponent<Engine::Text>() : nullptr;
    if (label) {
        // Plain confirmations after this one stay plain: SetPlainText escapes once markup is on.
        label->richText = true;
        label->SetText(markup);
        Log::Info("Confirm: {}", label->DisplayString());
    } else {
        Log::Warning("GameUI {} has no text 'Confirm/Panel/Message'", gameObject->name);
    }
    ShowMenu("Confirm", true);
    onConfirmDelegate = std::move(onConfirm);
    onDenyDelegate = std::move(onDeny);
}

void GameUI::ConfirmChoice() {
    Click();
    // Hidden before the callback runs; otherwise a new confirmation opened by the callback would
    // be closed again at once.
    HideMenu("Confirm");
    // A copy: the callback may open the next dialog, which replaces the stored one.
    if (OnConfirmDelegate callback = onConfirmDelegate)
        callback();
}

void GameUI::DenyChoice() {
    Click();
    HideMenu("Confirm");
    // Without an onDeny the dialog just closes.
    if (std::function<void()> callback = onDenyDelegate)
        callback();
}

void GameUI::Input(const std::string& message, OnInputConfirmDelegate onConfirm) {
    Input(message, DefaultInputPlaceholder, std::move(onConfirm));
}

void GameUI::Input(const std::string& message, const std::string& placeholder,
                   OnInputConfirmDelegate onConfirm) {
    ShowInput(message, placeholder, std::move(onConfirm),
              Engine::InputField::ContentType::Standard);
}

// Differs from Input only in the field's content type.
void GameUI::HiddenInput(const std::string& message, const std::string& placeholder,
                         OnInputConfirmDelegate onConfirm) {
    ShowInput(message, placeholder, std::move(onConfirm),
              Engine::InputField::ContentType::Password);
}

void GameUI::ShowInput(const std::string& message, const std::string& placeholder,
                       OnInputConfirmDelegate onConfirm, Engine::InputField::ContentType type) {
    WriteText("Input/Panel/Message", message);
    if (Engine::Transform* found = transform->Find("Input/Panel/InputField")) {
        if (auto field = found->gameObject->GetComponent<Engine::InputField>()) {
            // Emptied without notifying, so listeners do not take the reset for typing. It comes
            // before the change of type, so an earlier password is gone when the field turns back
            // to Standard.
            field->SetTextWithoutNotify("");
            // Set on every opening, because plain and hidden prompts share one field and a plain
            // one would otherwise keep the Password type.
            field->SetContentType(type);
        }
    } else {
        Log::Warning("GameUI {} has no input field 'Input/Panel/InputField'", gameObject->name);
    }
    WriteText("Input/Panel/InputField/Text Area/Placeholder", placeholder);
    ShowMenu("Input", true);
    onInputConfirmDelegate = std::move(onConfirm);
}

void GameUI::ConfirmInput() {
    Click();
    // Stays empty when the field is missing, and the callback still runs with that empty text.
    std::string entered;
    if (Engine::Transform* found = transform->Find("Input/Panel/InputField")) {
        if (auto field = found->gameObject->GetComponent<Engine::InputField>())
            entered = field->text;
    }
    if (OnInputConfirmDelegate callback = onInputConfirmDelegate)
        callback(entered);
    HideMenu("Input");
}

void GameUI::Loading(const std::string& message) {
    Log::Info("Loading: {}", message);
    RestartProgressBar("Loading/Progress");
    WriteText("Loading/Message", message);
    ShowMenu("Loading", true);
}

void GameUI::HideLoading() {
    Log::Info("HIDE loading");
    HideMenu("Loading");
}

void GameUI::HideLoadingDelayed(float delay) {
    Log::Info("HIDE loading delayed");
    // Each call starts a routine of its own; a second call neither extends nor replaces the first.
    StartRoutine(HideLoadingAfter(delay));
}

Engine::Routine GameUI::HideLoadingAfter(float delay) {
    // The wait lives in the coroutine's frame, so it lasts as long as the suspension does.
    Engine::WaitForSeconds wait{delay};
    co_await wait;
    HideLoading();
}

void GameUI::LoadingMini(const std::string& message) {
    Log::Info("Loading mini: {}", message);
    RestartProgressBar("LoadingMini/Panel/Panel/Progress");
    WriteText("LoadingMini/Panel/Message", message);
    ShowMenu("LoadingMini", true);
}

void GameUI::LoadingMiniDelayed(const std::string& message, float delay) {
    loadingMiniDelayedMessage = message;
    loadingMiniDelayedStart = Engine::Time::TimeSinceStart() + delay;
}

void GameUI::HideLoadingMini() {
    Log::Info("Hide loading mini");
    HideMenu("LoadingMini");
    WriteText("LoadingMini/Panel/Message", "Loading");
    // Dropping the scheduled request as well means that work finished before the due time never
    // brings the panel up.
    loadingMiniDelayedMessage.clear();
    loadingMiniDelayedStart = 0.0;
}

void GameUI::ShowColorPicker(GameObject* square, const Engine::Color& color) {
    GameObject* menu = GetMenu("ColorPicker");
    auto picker = menu != nullptr ? menu->GetComponent<UIColorPicker>() : nullptr;
    if (!picker) {
        Log::Warning("GameUI {} has no colour picker", gameObject->name);
        return;
    }
    // The target is set before the menu is shown, so show handlers already find it.
    picker->SetTarget(square, color);
    ShowMenu("ColorPicker", true);
}

void GameUI::ShowMapPicker(GameObject* listenerGob) {
    ShowMapPicker(nullptr, listenerGob);
}

void GameUI::ShowMapPicker(std::shared_ptr<Kelm::Map> map, GameObject* listenerGob) {
    GameObject* menu = GetMenu("MapPicker");
    auto picker = menu != nullptr ? menu->GetComponent<UIMapPicker>() : nullptr;
    if (!picker) {
        Log::Warning("GameUI {} has no map picker", gameObject->name);
        return;
    }
    picker->activeMap = std::move(map);
    // A null listener clears the handle, so the listener of an earlier call is not kept.
    picker->listenerGob =
        listenerGob != nullptr ? listenerGob->Self() : Engine::Handle<GameObject>();
    ShowMenu("MapPicker", true);
}

void GameUI::ShowRoutePicker(std::shared_ptr<Kelm::Map> map, std::shared_ptr<Kelm::Route> route,
                             GameObject* listenerGob, bool online) {
    GameObject* menu = GetMenu(UIRoutePicker::MenuName);
    auto picker = menu != nullptr ? menu->GetComponent<UIRoutePicker>() : nullptr;
    if (!picker) {
        Log::Warning("GameUI {} has no route picker", gameObject->name);
        return;
    }
    // The picker gets the whole request and ShowMenu is not called here, unlike for the colour and
    // map pickers. The route editor below works the same way.
    picker->ShowRoutePicker(std::move(map), std::move(route), listenerGob, online);
}

void GameUI::ShowRouteEditor(std::shared_ptr<Kelm::Map> map, std::shared_ptr<Kelm::Route> route,
                             GameObject* listenerGob) {
    GameObject* menu = GetMenu(UIRouteEditor::MenuName);
    auto editor = menu != nullptr ? menu->GetComponent<UIRouteEditor>() : nullptr;
    if (!editor) {
        Log::Warning("GameUI {} has no route editor", gameObject->name);
        return;
    }
    editor->ShowRouteEditor(std::move(map), std::move(route), listenerGob);
}

// --- Layout contract ----------------------------------------------------------------

std::vector<ScreenPath> GameUI::RequiredPaths(const GameUI& ui) {
    // The demands follow the container's own settings: only the dialogs it lists need their inner
    // parts. With menus Main and Input and the default Main there are six paths: one for each
    // menu, Main again as the default, and three for the Input dialog.
    std::vector<ScreenPath> paths;
    const auto listed = [&ui](std::string_view name) {
        return std::find(ui.menus.begin(), ui.menus.end(), name) != ui.menus.end();
    };
    for (const std::string& name : ui.menus)
        paths.push_back(Requires<CanvasGroup>(name));
    if (!ui.defaultMenu.empty())
        paths.push_back(Requires<CanvasGroup>(ui.defaultMenu));
    if (listed("Notice"))
        paths.push_back(Requires<Engine::Text>("Notice/Panel/Message"));
    if (listed("Confirm"))
        paths.push_back(Requires<Engine::Text>("Confirm/Panel/Message"));
    if (listed("Input")) {
        paths.push_back(Requires<Engine::Text>("Input/Panel/Message"));
        paths.push_back(Requires<Engine::InputField>("Input/Panel/InputField"));
        paths.push_back(Requires<Engine::Text>("Input/Panel/InputField/Text Area/Placeholder"));
    }
    // The progress bar is demanded here because RestartProgressBar says nothing when it is absent.
    if (listed("Loading")) {
        paths.push_back(Requires<Engine::Text>("Loading/Message"));
        paths.push_back(Requires<Engine::UIAnimation>("Loading/Progress"));
    }
    if (listed("LoadingMini")) {
        paths.push_back(Requires<Engine::Text>("LoadingMini/Panel/Message"));
        paths.push_back(Requires<Engine::UIAnimation>("LoadingMini/Panel/Panel/Progress"));
    }
    if (listed("ColorPicker"))
        paths.push_back(Requires<UIColorPicker>("ColorPicker"));
    if (listed("MapPicker"))
        paths.push_back(Requires<UIMapPicker>("MapPicker"));
    return paths;
}

TAVRIN_REGISTER_COMPONENT(GameUI);
TAVRIN_SCREEN_CONTRACT(GameUI);
