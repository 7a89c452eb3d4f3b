#pragma once

#include <memory>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class Player;
namespace Kelm {
struct OnlinePlayer;
class Session;
}  // namespace Kelm

// Online, while the player follows another player's rider: that player's profile (flag, rank
// badge, category, name, medal counts, biography) with buttons to add or remove him as a
// friend, send a thumbs-up, ask to be moved next to him and send him a private message. What
// the other player wrote about himself is shown as written, never as markup.
class UISpectatingOnlineMenu : public Engine::Component {
    TAVRIN_COMPONENT(UISpectatingOnlineMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UISpectatingOnlineMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UISpectatingOnlineMenu& menu);
    static UISpectatingOnlineMenu* Instance() { return instance.Get(); }

    static constexpr std::size_t MaxBioLength = 400;  // characters

    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<Player> lastPlayer;
    Engine::Handle<Engine::Image> flag;
    Engine::Handle<Engine::Text> watchingLabel, medalsGold, medalsSilver, medalsBronze, bioText;
    Engine::Handle<Engine::Image> rankIcon, catIcon;
    Engine::Handle<Engine::CanvasGroup> addRiderCg, removeRiderCg;
    Engine::Handle<Engine::Button> thumbsUpButton;

    // The watched player's online record; none when the active rider is no online rider.
    std::shared_ptr<Kelm::OnlinePlayer> spectatingOnlinePlayer() const;

    void SendAddFriendTap();
    void SendRemoveFriendTap();
    void SendTPTap();
    void SendThumbsUpTap();
    void PromptChatDMTap();
    // Draws the panel for the watched player.
    void UpdateUI();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Click();
    bool IsFriend(int userId) const;
    // Listens to the hub's "TPRequestAccepted" and "FriendsUpdate".
    void Listen();

    static inline Engine::Handle<UISpectatingOnlineMenu> instance;
};
