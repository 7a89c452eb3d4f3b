/*
 * Shows the signed-in player's account and carries out the actions on it. Opening the menu fills
 * the page from the store's player record. Forgetting asks once and then removes the local record;
 * deletion asks twice, takes the password, posts the request and runs the same local removal only
 * after the server reports success. Dialog and network callbacks hold handles, not pointers,
 * because the screen may be gone by the time they run.
 */
#include "Scripts/UI/Menus/UIProfileMenu.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameServerClient.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "engine/Services/Device.h"

using Engine::Log;

void UIProfileMenu::Reflect(Engine::TypeBuilder<UIProfileMenu>& t) {
    t.Message("OnShowMenuProfile", &UIProfileMenu::OnShowMenuProfile)
        .Message("EditProfileTap", &UIProfileMenu::EditProfileTap)
        .Message("ForgetProfileTap", &UIProfileMenu::ForgetProfileTap)
        .Message("DeleteProfileTap", &UIProfileMenu::DeleteProfileTap);
}

std::vector<ScreenPath> UIProfileMenu::RequiredPaths(const UIProfileMenu&) {
    return {Requires<Engine::Image>("Panel/Profile/Flag"),
            Requires<Engine::Text>("Panel/Profile/FullName"),
            Requires<Engine::Text>("Panel/Profile/Email"),
            Requires<Engine::Text>("Panel/Profile/Joined")};
}

void UIProfileMenu::Start() {
    LookUp();
}

// Caches the three singletons, filling only empty handles. Entry points call it again because a
// singleton missing at Start may exist by the time of a tap.
void UIProfileMenu::LookUp() {
    if (!ui) {
        if (GameUI* global = GameUI::Instance())
            ui = global->SelfAs<GameUI>();
    }
    if (!vendor) {
        if (Vendor* store = Vendor::Instance())
            vendor = store->SelfAs<Vendor>();
    }
    if (!uiStart) {
        if (UIStart* start = UIStart::Instance())
            uiStart = start->SelfAs<UIStart>();
    }
}

// Null when there is no store or no signed-in player. The shared pointer keeps the record alive
// for the caller even if the store lets go of it meanwhile.
std::shared_ptr<Kelm::PlayerData> UIProfileMenu::playerData() const {
    const Vendor* store = vendor.Get();
    return store != nullptr ? store->myPlayerData : nullptr;
}

void UIProfileMenu::WriteText(const char* path, const std::string& text) const {
    if (Engine::Transform* found = transform->Find(path))
        if (auto label = found->gameObject->GetComponent<Engine::Text>())
            label->SetPlainText(text);
}

void UIProfileMenu::OnShowMenuProfile() {
    LookUp();
    const auto player = playerData();
    if (!player)
        return;
    if (Engine::Transform* found = transform->Find("Panel/Profile/Flag")) {
        if (auto flag = found->gameObject->GetComponent<Engine::Image>()) {
            // Using the vendor unchecked is sound here: a non-null player can only have come from
            // it.
            const auto country = vendor->countriesDict.find(player->countryCode);
            const bool known = country != vendor->countriesDict.end();
            if (known)
                GameUI::UpdateFlag(*flag, country->second);
            // An unknown country code hides the flag, so the image of an earlier player does not
            // stay on show. A known one turns it back on.
            flag->SetEnabled(known);
        }
    }
    WriteText("Panel/Profile/FullName", player->FullName());
    WriteText("Panel/Profile/Email", player->username);
    WriteText("Panel/Profile/Joined",
              "Member since " + Vendor::FormatDateWithOrdinal(player->JoinedDate()));
}

void UIProfileMenu::EditProfileTap() {
    LookUp();
    if (GameUI* global = ui.Get()) {
        global->Confirm(
            "User account editor will now open in your browser. Do you want to continue?",
            [start = uiStart] {
                if (const UIStart* screen = start.Get())
                    screen->OpenPage("/account");
            });
    }
}

// Shared opening step of the forget and delete taps. It refreshes the handles first, and a null
// return tells the caller to stop.
GameUI* UIProfileMenu::ClickedDialogs() {
    LookUp();
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->Click();
    return global;
}

void UIProfileMenu::ForgetProfileTap() {
    GameUI* global = ClickedDialogs();
    if (global == nullptr)
        return;
    Engine::Handle<UIProfileMenu> self = SelfAs<UIProfileMenu>();
    global->Confirm("Are you sure you want to forget this profile from this device?", [self] {
        if (UIProfileMenu* screen = self.Get())
            screen->ForgetProfile();
    });
}

// Reached from the confirmation and from a successful deletion. Without a store or a player it
// returns before touching anything, which makes a second call harmless.
void UIProfileMenu::ForgetProfile() {
    LookUp();
    Vendor* store = vendor.Get();
    if (store == nullptr || !store->myPlayerData)
        return;
    // The saved entry is removed by the id in the live record, so this must come before the reset,
    // after which the id is no longer there to read.
    store->DeleteSavedPlayer(store->myPlayerData->id, false);
    store->myPlayerData.reset();
    if (UIStart* start = uiStart.Get())
        if (GameUI* container = start->StartUI())
            container->ShowMenu("Start");
}

// Three dialogs run in a chain, each opened from the previous one's callback: a warning, a second
// question, then the password prompt. Every step checks the screen again, and the first two also
// check the dialog container, since time passes between them. Nothing is sent until the password
// arrives, so dropping out at any step leaves the account as it was.
void UIProfileMenu::DeleteProfileTap() {
    GameUI* global = ClickedDialogs();
    if (global == nullptr)
        return;
    Engine::Handle<UIProfileMenu> self = SelfAs<UIProfileMenu>();
    global->Confirm(
        "Are you sure you want to delete your account? This will delete the account permanently "
        "from all devices and on our servers.",
        [self] {
            UIProfileMenu* screen = self.Get();
            if (screen == nullptr || !screen->ui)
                return;
            screen->ui->Confirm("Are you sure you want to delete your account?", [self] {
                UIProfileMenu* again = self.Get();
                if (again == nullptr || !again->ui)
                    return;
                again->ui->HiddenInput("Enter your password", "Your account password",
                                       [self](const std::string& password) {
                                           if (UIProfileMenu* last = self.Get())
                                               last->DeleteAccount(password);
                                       });
            });
        });
}

// Without a player there is no auth value to send, so no request starts.
void UIProfileMenu::DeleteAccount(const std::string& password) {
    const auto player = playerData();
    if (!player)
        return;
    if (GameUI* global = ui.Get()) {
        // The typed password leaves the dialog with the request.
        if (Engine::Transform* field = global->transform->Find("Input/Panel/InputField"))
            if (auto input = field->gameObject->GetComponent<Engine::InputField>())
                input->SetTextWithoutNotify("");
        // OnDeleteReply takes this indicator down again, before it looks at the outcome.
        global->LoadingMini("Deleting Account");
    }
    // The request carries the player's auth value, this device's unique id and the typed password.
    WebForm form{{"auth", player->auth},
                 {"udid", Engine::Device::Instance().UniqueId()},
                 {"password", password}};
    Engine::Handle<UIProfileMenu> self = SelfAs<UIProfileMenu>();
    StartRoutine(GameServerClient::PostURL(
        Vendor::CurrentHost() + "/api/v1/delete-account.php", std::move(form),
        [self](bool result, std::int64_t status, std::string) {
            if (UIProfileMenu* screen = self.Get())
                screen->OnDeleteReply(result, status);
        },
        10.0f));
}

// Success needs both the transport flag and HTTP status 200. A reply with status 401, for example,
// is logged and reported while the local profile stays, so the player can try again.
void UIProfileMenu::OnDeleteReply(bool result, std::int64_t status) {
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->HideLoadingMini();
    if (result && status == 200) {
        ForgetProfile();
        if (global != nullptr)
            global->Notice("Your account was deleted successfully.");
        return;
    }
    Log::Error("Error deleting account. Response code: {}.", status);
    if (global != nullptr)
        global->Notice(
            "Something went wrong. Did you enter the correct password? Please try again later or "
            "try via the website: " +
            Vendor::CurrentHost());
}

TAVRIN_REGISTER_COMPONENT(UIProfileMenu);
TAVRIN_SCREEN_CONTRACT(UIProfileMenu);
