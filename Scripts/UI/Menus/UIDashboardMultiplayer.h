#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

namespace Kelm {
struct OnlineEvent;
struct OnlinePlayer;
}  // namespace Kelm
class GameUI;
class ModelRenderTexture;
class Player;
class UIList;
class Vendor;

// The multiplayer dashboard "DashboardMultiplayer", shown once the login server has sent the
// player's online profile: name, flag, rank bar, medals, kredos, category and a live 3D
// preview of the online rider pedalling at the trainer's cadence, the server's news and the
// scheduled online events (each row a UIOnlineEventItem). Its buttons leave online play,
// open the online rider editor and the free-ride set-up. Everything the servers send is
// shown as plain text of bounded length.
class UIDashboardMultiplayer : public Engine::Component {
    TAVRIN_COMPONENT(UIDashboardMultiplayer, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIDashboardMultiplayer>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIDashboardMultiplayer& screen);

    static constexpr const char* MenuName = "DashboardMultiplayer";
    static constexpr const char* EventsListPath = "Panel/Events/List";
    static constexpr const char* NoEventsPath = "Panel/Events/NoEvents";
    static constexpr const char* NewsPath = "Panel/PlayerContainer/News/Content";
    static constexpr const char* FlagPath = "Panel/PlayerContainer/Profile/Flag";
    static constexpr const char* RiderNamePath = "Panel/PlayerContainer/Profile/RiderName";
    static constexpr const char* RankingBarPath = "Panel/Rankings/RankingBar";
    static constexpr const char* AchievementsPath = "Panel/PlayerContainer/Achievements";
    static constexpr const char* KredosPath = "Panel/KredosBox/Kredos";
    static constexpr const char* RiderImagePath = "Panel/PlayerContainer/RiderImage";
    static constexpr const char* CategoryIconPath = "Panel/PlayerContainer/CategoryIcon";
    static constexpr const char* FreeRideButtonPath = "Panel/ButtonFreeRide";
    static constexpr const char* MiniStudioName = "MiniStudio";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<ModelRenderTexture> mrt;
    Engine::Handle<Player> studioPlayer;
    Engine::Handle<UIList> uiEventsList;
    Engine::Handle<Engine::CanvasGroup> noEventsCg;
    Engine::Handle<Engine::Text> newsText;
    Engine::Handle<Engine::GameObject> miniStudioTemplate;

    // The player's own online profile; nullptr before the login server sent it.
    const Kelm::OnlinePlayer* onlinePlayer() const;

    void OnShowMenuDashboardMultiplayer();
    void LeaveMultiplayerTap();
    void EditPlayerTap();
    void FreePlayTap();

    // The rank bar's texts and fill (0..1) for a number of experience points.
    struct RankBar {
        int rank = 1;
        std::string xp;
        std::string progress;
        float fill = 0.0f;
    };
    static RankBar RankBarFor(int xp);

    void UpdateFlag();
    void UpdateName();
    void UpdateRankBar();
    void UpdateMedals();
    void UpdateKredos();
    void UpdatePreview();
    void UpdateCategoryIcon();
    void BuildEventsList();
    void UpdateNews();

protected:
    void Awake() override;
    void Update() override;

private:
    void LookUp();
    void Click() const;
    void DecorateRow(const Kelm::OnlineEvent& event, Engine::GameObject& row) const;
};
