/*
 * Runs the start screen from the black cover through splash and login to the dashboard, and
 * switches it off while a game runs. Start fills the handles and launches StartUp, which waits for
 * the saved players before showing menus. Both kinds of login fill the login map; SubmitLogin
 * posts it, and the reply passes through OnLoginComplete, the sync and OnLoginSynced to Proceed. A
 * failed request for a saved account reaches Proceed through OfflineFallback instead. Menus go
 * through this object's own GameUI (startUI), while notices, confirmations and the loading display
 * go through the global one (ui).
 */
#include "Scripts/UI/Menus/UIStart.h"

#include <limits>

#include "Scripts/Content/Cron.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/SyncUserData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameServerClient.h"
#include "Scripts/Presentation/Music.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/UIHoldSensitiveButton.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/World.h"
#include "engine/Render/Camera.h"
#include "engine/Services/Device.h"
#include "engine/Services/NumberFormat.h"

using Engine::GameObject;
using Engine::Log;

namespace {

// This text and BadReplyText stop in mid-sentence on purpose: the callers append HelpAddress().
constexpr const char* NoConnectionText =
    "Something went wrong. Are you connected to the internet? If this persists, go to ";
constexpr const char* BadReplyText = "Something went wrong. If this persists, go to ";
constexpr const char* SyncErrorText = "An error occurred while syncing";
constexpr const char* OfflineText =
    "You are playing in offline mode because the connection failed. Are you connected to the "
    "internet?";
constexpr const char* EssentialErrorText =
    "There was an error loading essential content. Please ensure you are connected to the "
    "internet and re-launch the game.";
// An auth key longer than this is not one the web service hands out.
constexpr std::size_t MaxAuthLength = 512;

// A whole, positive account number: a JSON integer or a numeric text.
std::optional<int> ReadUserId(const Engine::JsonNode& value) {
    // Both 42 and "42" give 42. A fraction such as 4.5, a boolean or a text that is not a number
    // gives nothing.
    std::int64_t id = 0;
    if (value.is_number_integer()) {
        id = value.get<std::int64_t>();
    } else if (!value.is_string() ||
               !Engine::NumberFormat::TryParseInt64(value.get<std::string>(), id)) {
        return std::nullopt;
    }
    // The range is tested in 64 bits, before narrowing. 0, -5 and 3000000000 are refused; cast
    // first, 4294967297 would have turned into account 1.
    if (id < 1 || id > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(id);
}

// Null stands for a missing child as well as for a child without a Text, so the callers need one
// test to skip a label.
Engine::Text* TextIn(GameObject& row, const char* path) {
    Engine::Transform* found = row.transform.Find(path);
    return found != nullptr ? found->gameObject->GetComponent<Engine::Text>().Get() : nullptr;
}

}  // namespace

void UIStart::Reflect(Engine::TypeBuilder<UIStart>& t) {
    t.Field("canvas", &UIStart::canvas)
        .Field("uiCamera", &UIStart::uiCamera)
        .Field("blackoutCg", &UIStart::blackoutCg)
        .Field("splashCg", &UIStart::splashCg)
        .Field("backgroundOverlay", &UIStart::backgroundOverlay)
        .Field("versionText", &UIStart::versionText)
        .Message("StartGameFromSplashTap", &UIStart::StartGameFromSplashTap)
        .Message("ShowReturnLoginTap", &UIStart::ShowReturnLoginTap)
        .Message("ShowLogin", &UIStart::ShowLogin)
        .Message("ToAltAccountScreen", &UIStart::ToAltAccountScreen)
        .Message("SubmitLoginNewTap", &UIStart::SubmitLoginNewTap)
        .Message("OpenAccountSettingsTap", &UIStart::OpenAccountSettingsTap)
        .Message("ForgotPasswordTap", &UIStart::ForgotPasswordTap)
        .Message("MultiplayerAccountTap", &UIStart::MultiplayerAccountTap)
        .Message("QuitOutOfGameTap", &UIStart::QuitOutOfGameTap)
        .Message("LogoutTap", &UIStart::LogoutTap)
        .Message("ShowTipTap", &UIStart::ShowTipTap)
        .Message("ShowSettingsTap", &UIStart::ShowSettingsTap);
}

// Background is listed without a component because BackgroundGroup adds the CanvasGroup itself
// when there is none.
std::vector<ScreenPath> UIStart::RequiredPaths(const UIStart&) {
    return {Requires<GameUI>(""),
            {"Background"},
            Requires<Engine::CanvasGroup>("Splash"),
            Requires<Engine::CanvasGroup>("Intro"),
            Requires<Engine::CanvasGroup>("Login"),
            Requires<UIList>(AccountsPath),
            Requires<Engine::CanvasGroup>("Start"),
            Requires<Engine::CanvasGroup>(BackButtonPath),
            Requires<Engine::CanvasGroup>("LoginNew"),
            Requires<Engine::InputField>(EmailPath),
            Requires<Engine::InputField>(PasswordPath),
            Requires<Engine::CanvasGroup>("Join"),
            Requires<Engine::CanvasGroup>("JoinFinish"),
            Requires<Engine::CanvasGroup>("Dashboard")};
}

GameUI* UIStart::UI() const {
    return gameObject->GetComponent<GameUI>().Get();
}

// Fills startUI on first use and keeps it, so the methods that show menus do not depend on Start
// having run.
GameUI* UIStart::StartUI() {
    if (!startUI)
        startUI = gameObject->GetComponent<GameUI>();
    return startUI.Get();
}

// Put together at each call, so the address follows the host that is current at that moment.
std::string UIStart::HelpAddress() {
    return Vendor::CurrentHost() + "/help";
}

std::string UIStart::JoinAddress() {
    return Vendor::CurrentHost() + "/join";
}

// --- Start-up ---------------------------------------------------------------------

void UIStart::Awake() {
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    // SubmitLogin sends the version in this same notation, so the label matches what the server is
    // told.
    if (Engine::Text* label = versionText.Get())
        label->text = "Version " + Engine::NumberFormat::RoundTrip(Vendor::Version());
    // The cover goes up here, before StartUp runs, and stays until the saved players are loaded.
    if (Engine::CanvasGroup* cover = blackoutCg.Get())
        GameUI::ShowCanvasGroup(*cover, true);
}

void UIStart::Start() {
    // A UIStart that did not win the singleton in Awake stops here, so it launches no second
    // StartUp.
    if (instance.Get() != this)
        return;
    // The sync component sits on the Vendor's object. Without a Vendor both handles stay empty,
    // and a login ends with the sync error in OnLoginComplete.
    if (Vendor* store = Vendor::Instance()) {
        vendor = store->SelfAs<Vendor>();
        sync = store->gameObject->GetComponent<SyncUserData>();
    }
    if (World* w = World::Instance())
        world = w->SelfAs<World>();
    if (GameUI* global = GameUI::Instance())
        ui = global->SelfAs<GameUI>();
    if (Kelm::Cron* clock = Kelm::Cron::Instance())
        cron = clock->SelfAs<Kelm::Cron>();
    StartUI();
    // An opener set before Start is kept; the device's browser is the default.
    if (!openUrl)
        openUrl = [](const std::string& url) { return Engine::Device::Instance().OpenUrl(url); };
    // Stops any routine this component still has running, a pending login request included, so
    // that one StartUp runs at a time.
    StopAllRoutines();
    startUp = StartRoutine(StartUp());
}

Engine::Routine UIStart::StartUp() {
    if (Engine::CanvasGroup* cover = blackoutCg.Get())
        GameUI::ShowCanvasGroup(*cover, true);
    // Missing essential content ends the start-up here: the player reads the notice, the game
    // quits, and neither the splash nor a menu is reached.
    if (const RemoteAssetManager* assets = RemoteAssetManager::Instance();
        assets != nullptr && assets->ErrorLoadingEssential) {
        if (GameUI* global = ui.Get())
            global->NoticeImmediate(EssentialErrorText);
        co_await QuitAfterNotice();
        co_return;
    }
    // Waits at least one frame even when the players are already loaded. The test on vendor also
    // ends the loop when there is no Vendor, which would otherwise hold the black cover up for
    // good.
    do {
        co_await Engine::NextFrame{};
    } while (vendor && !vendor->GetIsSavedPlayersLoaded());
    if (Engine::CanvasGroup* cover = blackoutCg.Get())
        GameUI::HideCanvasGroup(*cover, true, 0.0f);
    // The splash comes first, so that a menu the player is returning to is shown after it and not
    // covered by it.
    ShowSplash();
    ShowOriginMenu();
}

Engine::Routine UIStart::QuitAfterNotice() {
    // Checks once per frame until the notice is closed. The notice must be up before this routine
    // starts, or the first test fails and the game quits at once; the same happens when there is
    // no global GameUI.
    while (ui && ui->IsMenuShowing("Notice"))
        co_await Engine::NextFrame{};
    Quit();
}

void UIStart::ShowSplash() {
    Music::SetMusicalState(MusicalState::Title);
    if (GameUI* start = StartUI())
        start->ShowMenuImmediate("Splash");
}

void UIStart::ShowOriginMenu() {
    World* w = world.Get();
    if (w == nullptr)
        return;
    // The origin menu is cleared once used, so a later start-up does not open it again. The World
    // is told about the return whether or not a menu was set.
    if (const std::string origin = w->GetOriginMenu(); !origin.empty()) {
        if (GameUI* start = StartUI())
            start->ShowMenu(origin);
        w->SetOriginMenu("");
    }
    w->OnReturnedToStartMenu();
}

void UIStart::Update() {
    if (Engine::Image* overlay = backgroundOverlay.Get()) {
        const Engine::CanvasGroup* splash = splashCg.Get();
        // The overlay appears once the splash has faded past half: at alpha 0.4 it is on, at 0.5
        // still off. With no splash group it stays off.
        overlay->SetEnabled(splash != nullptr && splash->alpha < 0.5f);
    }
    const World* w = world.Get();
    const bool nowInGame = w != nullptr && w->InGame();
    // Everything below runs just on the frame where the state flips, so camera and canvas are not
    // set again on every frame.
    if (nowInGame == inGame)
        return;
    inGame = nowInGame;
    // Menus are hidden on the way into a game. On the way back, camera and canvas come on again
    // but no menu is opened here; ShowOriginMenu does that during start-up.
    if (inGame) {
        if (GameUI* start = StartUI())
            start->HideAllMenusImmediate();
    }
    if (Engine::Camera* camera = uiCamera.Get())
        camera->SetEnabled(!inGame);
    if (Engine::Canvas* c = canvas.Get())
        c->SetEnabled(!inGame);
}

// --- Account screens --------------------------------------------------------------

void UIStart::StartGameFromSplashTap() {
    Click();
    StartGameFromSplash();
}

// Without saved accounts the player gets the introduction, otherwise the list of accounts. Logout
// comes through here too, so its next screen depends on the accounts still saved.
void UIStart::StartGameFromSplash() {
    GameUI* start = StartUI();
    if (start == nullptr)
        return;
    if (!vendor || vendor->savedPlayers.empty())
        start->ShowMenu("Intro");
    else
        ShowReturnLogin();
}

void UIStart::ShowReturnLoginTap() {
    Click();
    ShowReturnLogin();
}

void UIStart::ShowReturnLogin() {
    // Built anew on each showing, so accounts added or deleted since the last visit are taken into
    // account.
    BuildSavedPlayers();
    if (GameUI* start = StartUI())
        start->ShowMenu("Login");
}

void UIStart::ShowLogin() {
    Click();
    if (GameUI* start = StartUI())
        start->ShowMenu("LoginNew");
}

void UIStart::ToAltAccountScreen() {
    Click();
    if (Engine::Transform* found = transform->Find(BackButtonPath)) {
        if (auto group = found->gameObject->GetComponent<Engine::CanvasGroup>())
            GameUI::ShowCanvasGroup(*group, true);
    }
    if (GameUI* start = StartUI())
        start->ShowMenu("Start");
}

void UIStart::BuildSavedPlayers() {
    Engine::Transform* found = transform->Find(AccountsPath);
    UIList* list = found != nullptr ? found->gameObject->GetComponent<UIList>().Get() : nullptr;
    if (list == nullptr || !vendor) {
        Log::Warning("UIStart: no saved accounts list at {}", AccountsPath);
        return;
    }
    // The rows work on shared pointers gathered here, not on iterators into savedPlayers, which a
    // deletion would invalidate.
    std::vector<std::shared_ptr<Kelm::PlayerData>> accounts;
    for (const auto& [id, account] : vendor->savedPlayers)
        accounts.push_back(account);
    // The tap, the hold and the answer to the confirmation all come later, when this screen may be
    // gone. Each of them starts from the handle instead of a captured this.
    Engine::Handle<UIStart> self = SelfAs<UIStart>();
    list->Build<std::shared_ptr<Kelm::PlayerData>>(
        accounts,
        [self](const std::shared_ptr<Kelm::PlayerData>& account) {
            if (UIStart* start = self.Get()) {
                start->Click();
                start->SubmitLoginSaved(account);
            }
        },
        [self](const std::shared_ptr<Kelm::PlayerData>& account, GameObject& row, int) {
            UIStart* start = self.Get();
            if (start == nullptr)
                return;
            row.SetActive(true);
            if (Engine::Transform* flagObject = row.transform.Find("Flag")) {
                if (auto flag = flagObject->gameObject->GetComponent<Engine::Image>()) {
                    // An unknown country code switches the image off, so the row does not show a
                    // flag that belongs to no one or to another account.
                    const auto country = start->vendor->countriesDict.find(account->countryCode);
                    const bool known = country != start->vendor->countriesDict.end();
                    if (known)
                        GameUI::UpdateFlag(*flag, country->second);
                    flag->SetEnabled(known);
                }
            }
            if (Engine::Text* name = TextIn(row, "Name"))
                name->text = account->FullName();
            if (Engine::Text* email = TextIn(row, "Email"))
                email->text = account->username;
            if (auto hold = row.GetComponent<UIHoldSensitiveButton>()) {
                // The id and name are copied, so the question and the deletion do not need the
                // account object or the row. Holding the row asks, and confirming deletes.
                const int id = account->id;
                const std::string username = account->username;
                hold->onHoldComplete = [self, id, username] {
                    UIStart* owner = self.Get();
                    if (owner == nullptr || !owner->ui)
                        return;
                    owner->ui->Confirm("Are you sure you want to delete " + username +
                                           " from the saved players list?",
                                       [self, id] {
                                           if (UIStart* again = self.Get();
                                               again && again->vendor) {
                                               again->vendor->DeleteSavedPlayer(id, false);
                                               // The list does not follow savedPlayers by itself;
                                               // without this rebuild the deleted account would
                                               // keep its row.
                                               again->BuildSavedPlayers();
                                           }
                                       });
                };
            }
        });
}

// --- Login ------------------------------------------------------------------------

Engine::InputField* UIStart::Field(const char* path) const {
    // Null covers both a missing object and an object without an InputField; callers test once.
    Engine::Transform* found = transform->Find(path);
    return found != nullptr ? found->gameObject->GetComponent<Engine::InputField>().Get() : nullptr;
}

void UIStart::SubmitLoginNewTap() {
    Click();
    SubmitLoginNew();
}

void UIStart::SubmitLoginNew() {
    Engine::InputField* email = Field(EmailPath);
    Engine::InputField* password = Field(PasswordPath);
    // A field that can not be found is treated like an empty one, so no incomplete login goes out.
    if (email == nullptr || password == nullptr || email->text.empty() || password->text.empty()) {
        Notice("Please enter a username and password");
        return;
    }
    // Forgets the account of an earlier attempt. If it stayed, a failed request for the typed
    // login would make OfflineFallback enter the game as that other account.
    submitLoginSavedPlayerData.reset();
    // One of password and auth is filled and the other left empty; SubmitLogin tells the two kinds
    // of login apart by that.
    login = {{"email", email->text}, {"password", password->text}, {"auth", ""}};
    // The typed password leaves the field with the request.
    password->SetTextWithoutNotify("");
    SubmitLogin();
}

void UIStart::SubmitLoginSaved(std::shared_ptr<Kelm::PlayerData> playerData) {
    if (!playerData)
        return;
    if (playerData->auth.empty()) {
        // No key to send: the player types the password instead of a placeholder going out.
        submitLoginSavedPlayerData.reset();
        if (Engine::InputField* email = Field(EmailPath))
            email->SetTextWithoutNotify(playerData->username);
        if (GameUI* start = StartUI())
            start->ShowMenu("LoginNew");
        return;
    }
    // Kept until the reply arrives: it is what allows OfflineFallback to enter the game without
    // the server.
    submitLoginSavedPlayerData = playerData;
    login = {{"email", playerData->username}, {"password", ""}, {"auth", playerData->GetAuthKey()}};
    SubmitLogin();
}

void UIStart::SubmitLogin() {
    // Ends the offline mode that an earlier failed attempt may have switched on; OfflineFallback
    // turns it on again if this request fails as well.
    if (vendor)
        vendor->SetOfflineMode(false);
    // Decided before the password is wiped below. The password field of the form carries either
    // secret: a typed password goes out alone, while a saved key goes out in the same field
    // together with isAuth=true.
    const bool withPassword = !login["password"].empty();
    WebForm form;
    form.emplace_back("email", login["email"]);
    form.emplace_back("password", withPassword ? login["password"] : login["auth"]);
    form.emplace_back("udid", Engine::Device::Instance().UniqueId());
    form.emplace_back("version", Engine::NumberFormat::RoundTrip(Vendor::Version()));
    if (!withPassword)
        form.emplace_back("isAuth", "true");
    // The password lives on only in the request.
    login["password"].assign(login["password"].size(), '\0');
    // Clearing alone would just set the length to zero, hence the overwriting first. The email and
    // key stay in the map, because the reauthenticate branch and OfflineFallback read them after
    // the reply.
    login["password"].clear();
    if (GameUI* global = ui.Get())
        global->Loading("Logging in");
    Engine::Handle<UIStart> self = SelfAs<UIStart>();
    // The reply comes in a later frame, so the callback goes through the handle and is dropped if
    // the screen no longer exists. The form is moved because nothing here reads it again.
    StartRoutine(GameServerClient::PostURL(
        Vendor::CurrentHost() + "/api/v1/login.php", std::move(form),
        [self](bool result, std::int64_t code, std::string data) {
            if (UIStart* start = self.Get())
                start->OnLoginComplete(result, code, data);
        },
        LoginTimeout));
}

void UIStart::OnLoginComplete(bool result, std::int64_t responseCode, const std::string& data) {
    (void)responseCode;
    // Offline play is considered just for a request that failed outright. A reply that arrived but
    // is unusable, or that refuses the login, ends in a notice instead.
    if (!result) {
        OfflineFallback();
        return;
    }
    auto parsed = Engine::Json::Parse(data);
    // Catches text that is no JSON, such as an HTML page, as well as JSON of another shape, such
    // as a list; the lookups by key below need an object.
    if (!parsed || !parsed.Value().is_object()) {
        Notice(NoConnectionText + HelpAddress());
        HideLoading();
        return;
    }
    const Engine::JsonNode& reply = parsed.Value();
    // An error of null counts as no error. One that is not a text is shown as its JSON, so
    // {"code":3} appears just like that.
    if (reply.contains("error") && !reply["error"].is_null()) {
        HideLoading();
        const Engine::JsonNode& error = reply["error"];
        Notice(error.is_string() ? error.get<std::string>() : error.dump());
        // The presence of the key is enough; its value is not read. The email is filled in again
        // from the request, because a login from the saved list did not pass through the field,
        // and the player then types the password.
        if (reply.contains("reauthenticate")) {
            if (Engine::InputField* email = Field(EmailPath))
                email->SetTextWithoutNotify(login["email"]);
            if (GameUI* start = StartUI())
                start->ShowMenu("LoginNew");
        }
        return;
    }
    const std::optional<int> userId =
        reply.contains("userId") ? ReadUserId(reply["userId"]) : std::nullopt;
    // Only a JSON true will do: 1 or "true" is refused. The type is tested before the value is
    // read.
    const bool success =
        reply.contains("success") && reply["success"].is_boolean() && reply["success"].get<bool>();
    // The key must be a text of 1 to 512 characters; one of 513 is refused like a missing one.
    const bool hasAuth = reply.contains("auth") && reply["auth"].is_string() &&
                         !reply["auth"].get<std::string>().empty() &&
                         reply["auth"].get<std::string>().size() <= MaxAuthLength;
    if (!success || !userId || !hasAuth) {
        Notice(BadReplyText + HelpAddress());
        HideLoading();
        return;
    }
    // Reached once the reply has been accepted, so a refused login leaves the typed email in
    // place.
    if (Engine::InputField* email = Field(EmailPath))
        email->SetTextWithoutNotify("");
    if (Engine::InputField* password = Field(PasswordPath))
        password->SetTextWithoutNotify("");
    // Copied out of the reply, which is a local and gone when the sync calls back; the lambda
    // below takes its own copies of key and id for the same reason.
    const std::string auth = reply["auth"].get<std::string>();
    // From here the loading display stays up through the sync. The failing branches take it down
    // themselves, and Proceed does so on success.
    SyncUserData* syncer = sync.Get();
    if (syncer == nullptr) {
        Log::Error("UIStart: no sync component; the login can not finish");
        Notice(SyncErrorText);
        HideLoading();
        return;
    }
    Engine::Handle<UIStart> self = SelfAs<UIStart>();
    const int id = *userId;
    syncer->Sync(id, auth, [self, id, auth](bool ok, std::optional<std::string> error) {
        if (UIStart* start = self.Get())
            start->OnLoginSynced(id, auth, ok, error);
    });
}

void UIStart::OnLoginSynced(int userId, const std::string& auth, bool result,
                            const std::optional<std::string>& error) {
    // A missing or empty error text is replaced by the general one, so the notice is not blank.
    if (!result) {
        Notice(error && !error->empty() ? *error : SyncErrorText);
        HideLoading();
        return;
    }
    Vendor* store = vendor.Get();
    if (store == nullptr)
        return;
    // A profile that can not be read is just logged here. Whether the login goes on is decided by
    // the lookup that follows, which also covers a load that returned without adding the account.
    try {
        store->LoadSavedPlayer(userId);
    } catch (const std::exception& e) {
        Log::Error("The synced profile of player {} could not be read: {}", userId, e.what());
    }
    const auto account = store->savedPlayers.find(userId);
    if (account == store->savedPlayers.end()) {
        Notice(SyncErrorText);
        HideLoading();
        return;
    }
    Proceed(account->second, auth);
}

// The shared end of online and offline logins. The key comes from the server's reply in the first
// case and from the saved account in the second.
void UIStart::Proceed(std::shared_ptr<Kelm::PlayerData> account, const std::string& auth) {
    Vendor* store = vendor.Get();
    if (store == nullptr)
        return;
    // The player is set first because the two loads are not told which account they are for.
    store->SetMyPlayer(std::move(account), auth);
    store->LoadAllUserDataFiles();
    store->LoadCareer();
    if (Kelm::Cron* clock = cron.Get())
        clock->UpdateRoutine();
    HideLoading();
    if (GameUI* start = StartUI())
        start->ShowMenu("Dashboard");
}

void UIStart::OfflineFallback() {
    // Set for a saved account and empty for a typed login, so typed credentials that were not
    // checked by the server do not open the game.
    if (submitLoginSavedPlayerData) {
        // Switched on before Proceed, so that its loading already runs in offline mode.
        if (vendor)
            vendor->SetOfflineMode(true);
        Proceed(submitLoginSavedPlayerData, login["auth"]);
        // Comes after Proceed, which hides the loading display and opens the dashboard; the notice
        // then appears over the result.
        Notice(OfflineText);
        return;
    }
    HideLoading();
    Notice(NoConnectionText + HelpAddress());
}

// --- Logout, quit, pages and small services ----------------------------------------

void UIStart::LogoutTap() {
    Click();
    Logout();
}

void UIStart::Logout() {
    if (vendor)
        vendor->Logout();
    StartGameFromSplash();
}

void UIStart::QuitOutOfGameTap() {
    if (!world) {
        Notice("World is null");
        Quit();
        return;
    }
    Click();
    if (GameUI* global = ui.Get()) {
        Engine::Handle<UIStart> self = SelfAs<UIStart>();
        global->Confirm("Are you sure you want to quit Tavrin?", [self] {
            if (UIStart* start = self.Get())
                start->Quit();
        });
    }
}

// Each way of quitting in this class ends here, so the data files are flushed before the
// application is told to stop.
void UIStart::Quit() {
    if (vendor)
        vendor->FlushDataFiles();
    gameObject->Owner().Quit();
}

// page starts with a slash and is appended to the current host. If there is no opener, or it
// reports failure, the notice gives the full address so the player can open it by hand.
void UIStart::OpenPage(const std::string& page) const {
    const std::string url = Vendor::CurrentHost() + page;
    if (!openUrl || !openUrl(url)) {
        Log::Warning("Could not open {} in the browser", url);
        Notice(NoBrowserText + url);
    }
}

void UIStart::OpenAccountSettingsTap() {
    Click();
    OpenPage("/login");
}

void UIStart::ForgotPasswordTap() {
    Click();
    OpenPage("/recovery");
}

void UIStart::MultiplayerAccountTap() {
    Click();
    OpenPage("/account");
}

// Finds the background's CanvasGroup or adds one on first use, so showing and hiding work on a
// plain object too. Null means that the object itself is missing.
Engine::CanvasGroup* UIStart::BackgroundGroup() const {
    Engine::Transform* found = transform->Find("Background");
    if (found == nullptr)
        return nullptr;
    auto group = found->gameObject->GetComponent<Engine::CanvasGroup>();
    return group ? group.Get() : found->gameObject->AddComponent<Engine::CanvasGroup>().Get();
}

void UIStart::ShowBackground() {
    if (Engine::CanvasGroup* group = BackgroundGroup())
        GameUI::ShowCanvasGroup(*group, false);
}

void UIStart::HideBackground() {
    if (Engine::CanvasGroup* group = BackgroundGroup())
        GameUI::HideCanvasGroup(*group, false, 0.0f);
}

void UIStart::ShowTip(const std::string& message) {
    Notice(message);
}

void UIStart::ShowTipTap(const std::string& message) {
    Click();
    ShowTip(message);
}

// Settings is opened through the global GameUI, unlike the account screens, which belong to this
// object's own.
void UIStart::ShowSettingsTap() {
    if (GameUI* global = ui.Get())
        global->ShowMenuTap("Settings");
}

// Without a global GameUI the message goes to the log, so it is not lost.
void UIStart::Notice(const std::string& message) const {
    if (GameUI* global = ui.Get())
        global->Notice(message);
    else
        Log::Warning("No notice dialog for: {}", message);
}

void UIStart::HideLoading() const {
    if (GameUI* global = ui.Get())
        global->HideLoading();
}

void UIStart::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

TAVRIN_REGISTER_COMPONENT(UIStart);
TAVRIN_SCREEN_CONTRACT(UIStart);
