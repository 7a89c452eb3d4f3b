#include "Scripts/UI/Ingame/UISpectatingOnlineMenu.h"

#include <algorithm>
#include <string>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameChat.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Core/Singleton.h"

TAVRIN_REGISTER_COMPONENT(UISpectatingOnlineMenu);
TAVRIN_SCREEN_CONTRACT(UISpectatingOnlineMenu);

namespace {

std::shared_ptr<Kelm::Session> CurrentSession() {
    const World* world = World::Instance();
    return world ? world->session : nullptr;
}

}  // namespace

void UISpectatingOnlineMenu::Reflect(Engine::TypeBuilder<UISpectatingOnlineMenu>& t) {
    t.Field("flag", &UISpectatingOnlineMenu::flag)
        .Field("watchingLabel", &UISpectatingOnlineMenu::watchingLabel)
        .Field("medalsGold", &UISpectatingOnlineMenu::medalsGold)
        .Field("medalsSilver", &UISpectatingOnlineMenu::medalsSilver)
        .Field("medalsBronze", &UISpectatingOnlineMenu::medalsBronze)
        .Field("bioText", &UISpectatingOnlineMenu::bioText)
        .Field("rankIcon", &UISpectatingOnlineMenu::rankIcon)
        .Field("catIcon", &UISpectatingOnlineMenu::catIcon)
        .Field("addRiderCg", &UISpectatingOnlineMenu::addRiderCg)
        .Field("removeRiderCg", &UISpectatingOnlineMenu::removeRiderCg)
        .Field("thumbsUpButton", &UISpectatingOnlineMenu::thumbsUpButton)
        .Message("SendAddFriendTap", &UISpectatingOnlineMenu::SendAddFriendTap)
        .Message("SendRemoveFriendTap", &UISpectatingOnlineMenu::SendRemoveFriendTap)
        .Message("SendTPTap", &UISpectatingOnlineMenu::SendTPTap)
        .Message("SendThumbsUpTap", &UISpectatingOnlineMenu::SendThumbsUpTap)
        .Message("PromptChatDMTap", &UISpectatingOnlineMenu::PromptChatDMTap);
}

std::vector<ScreenPath> UISpectatingOnlineMenu::RequiredPaths(const UISpectatingOnlineMenu& m) {
    std::vector<ScreenPath> paths{Requires<Engine::CanvasGroup>("")};
    const auto field = [&](bool set, const char* name, const Engine::ComponentType& type) {
        if (!set)
            paths.push_back(ScreenPath{std::string("(") + name + ")", &type, nullptr});
    };
    field(bool(m.flag), "flag", Engine::Image::StaticType());
    field(bool(m.watchingLabel), "watchingLabel", Engine::Text::StaticType());
    field(bool(m.medalsGold), "medalsGold", Engine::Text::StaticType());
    field(bool(m.medalsSilver), "medalsSilver", Engine::Text::StaticType());
    field(bool(m.medalsBronze), "medalsBronze", Engine::Text::StaticType());
    field(bool(m.bioText), "bioText", Engine::Text::StaticType());
    field(bool(m.rankIcon), "rankIcon", Engine::Image::StaticType());
    field(bool(m.catIcon), "catIcon", Engine::Image::StaticType());
    field(bool(m.addRiderCg), "addRiderCg", Engine::CanvasGroup::StaticType());
    field(bool(m.removeRiderCg), "removeRiderCg", Engine::CanvasGroup::StaticType());
    field(bool(m.thumbsUpButton), "thumbsUpButton", Engine::Button::StaticType());
    return paths;
}

void UISpectatingOnlineMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UISpectatingOnlineMenu::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

void UISpectatingOnlineMenu::Start() {
    canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}

void UISpectatingOnlineMenu::Listen() {
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (hub == nullptr)
        return;
    Engine::Handle<UISpectatingOnlineMenu> self = SelfAs<UISpectatingOnlineMenu>();
    hub->SetEventListener("TPRequestAccepted", [] {
        if (const std::shared_ptr<Kelm::Session> session = CurrentSession())
            session->SetActivePlayer({});
    });
    hub->SetEventListener("FriendsUpdate", [self] {
        if (UISpectatingOnlineMenu* menu = self.Get(); menu && menu->lastPlayer)
            menu->UpdateUI();
    });
}

std::shared_ptr<Kelm::OnlinePlayer> UISpectatingOnlineMenu::spectatingOnlinePlayer() const {
    const std::shared_ptr<Kelm::Session> session = CurrentSession();
    const Player* rider = session ? session->ActivePlayer().Get() : nullptr;
    const RemotePlayer* remote = rider ? rider->remotePlayer.Get() : nullptr;
    return remote ? remote->onlinePlayer : nullptr;
}

bool UISpectatingOnlineMenu::IsFriend(int userId) const {
    const Vendor* store = Vendor::Instance();
    if (store == nullptr || !store->myOnlinePlayer)
        return false;
    const std::vector<int>& friends = store->myOnlinePlayer->friends;
    return std::find(friends.begin(), friends.end(), userId) != friends.end();
}

void UISpectatingOnlineMenu::Click() {
    if (GameUI* ui = GameUI::Instance())
        ui->Click();
}

void UISpectatingOnlineMenu::SendAddFriendTap() {
    Click();
    const std::shared_ptr<Kelm::OnlinePlayer> watched = spectatingOnlinePlayer();
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (watched && hub && !IsFriend(watched->id))
        hub->SendAddFriend(watched->id);
}

void UISpectatingOnlineMenu::SendRemoveFriendTap() {
    Click();
    const std::shared_ptr<Kelm::OnlinePlayer> watched = spectatingOnlinePlayer();
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (watched && hub && IsFriend(watched->id))
        hub->SendRemoveFriend(watched->id);
}

void UISpectatingOnlineMenu::SendTPTap() {
    Click();
    const std::shared_ptr<Kelm::OnlinePlayer> watched = spectatingOnlinePlayer();
    if (GameServerClientUtility* hub = GameServerClientUtility::Instance(); watched && hub)
        hub->SendTP(watched->id);
}

void UISpectatingOnlineMenu::SendThumbsUpTap() {
    Click();
    const std::shared_ptr<Kelm::OnlinePlayer> watched = spectatingOnlinePlayer();
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    if (!watched || hub == nullptr)
        return;
    hub->SendThumbsUp(watched->id);
    if (Engine::Button* button = thumbsUpButton.Get())
        button->interactable = false;
}

void UISpectatingOnlineMenu::PromptChatDMTap() {
    Click();
    const std::shared_ptr<Kelm::OnlinePlayer> watched = spectatingOnlinePlayer();
    if (World* world = World::Instance(); watched && world)
        world->PromptChatDM(watched->id);
}

void UISpectatingOnlineMenu::UpdateUI() {
    const std::shared_ptr<Kelm::OnlinePlayer> watched = spectatingOnlinePlayer();
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        MenuScreens::ShowCanvasGroup(*group, true);
    if (!watched)
        return;
    const Kelm::Rider* rider = watched->rider.get();
    if (Engine::Image* image = flag.Get(); image && rider)
        GameUI::UpdateFlag(*image, rider->country());
    if (Engine::Image* image = rankIcon.Get())
        GameUI::UpdateRankBadge(*image, watched->Rank(), 128);
    if (Engine::Image* image = catIcon.Get())
        GameUI::UpdateCategoryIcon(*image, watched->CategoryLetter());
    if (Engine::Text* text = watchingLabel.Get())
        text->SetPlainText(rider ? rider->FullNameNaturalCapped() : std::string());
    const std::pair<Engine::Handle<Engine::Text>*, int> medals[] = {
        {&medalsGold, watched->medalsGold},
        {&medalsSilver, watched->medalsSilver},
        {&medalsBronze, watched->medalsBronze}};
    for (const auto& [text, count] : medals) {
        if (Engine::Text* t = text->Get())
            t->SetText(std::to_string(count));
    }
    if (Engine::Text* text = bioText.Get())
        text->SetPlainText(UIIngameChat::Sanitised(watched->bio, MaxBioLength));
    if (Engine::Button* button = thumbsUpButton.Get())
        button->interactable = true;
    const bool isFriend = IsFriend(watched->id);
    if (Engine::CanvasGroup* add = addRiderCg.Get())
        MenuScreens::ToggleCanvasGroup(*add, !isFriend, 0.0f);
    if (Engine::CanvasGroup* remove = removeRiderCg.Get())
        MenuScreens::ToggleCanvasGroup(*remove, isFriend, 0.0f);
}

void UISpectatingOnlineMenu::Update() {
    const std::shared_ptr<Kelm::Session> session = CurrentSession();
    const Engine::Handle<Player> active =
        session ? session->ActivePlayer() : Engine::Handle<Player>();
    const Player* rider = active.Get();
    const bool watching = session && session->online && rider != nullptr &&
                          active != session->myPlayer && rider->remotePlayer &&
                          rider->remotePlayer->onlinePlayer && rider->riderAI &&
                          rider->riderAI->rolledOut;
    Engine::CanvasGroup* group = canvasGroup.Get();
    if (watching) {
        if ((group && group->alpha < 0.5f) || active != lastPlayer) {
            // The hub keeps one listener per event: the panel takes them over whenever it
            // starts describing a rider, so a screen that listened meanwhile cannot starve it.
            Listen();
            UpdateUI();
        }
        lastPlayer = active;
        return;
    }
    if (group && group->alpha > 0.5f)
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
    lastPlayer = {};
}
