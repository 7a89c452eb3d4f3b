#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/World/PodiumMode.h"
#include "engine/Engine.h"

class CameraManager;
class Player;
class World;
namespace Engine {
class Camera;
class ParticleSystem;
}  // namespace Engine
namespace Kelm {
class Rider;
class Session;
class TimeResult;
}  // namespace Kelm

// The podium ceremony of the scene object "PodiumOfficial": after a race the first three of
// the standings stand on its steps in their kits (leaders in their jerseys), with fireworks
// for the general classification of a stage race, while its camera pans over them.
class Podium : public Engine::Component {
    TAVRIN_COMPONENT(Podium, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Podium>& t);
    static Podium* Instance() { return instance.Get(); }

    static constexpr const char* CameraPath = "PodiumCamera (AC)";
    static constexpr const char* LabelPath = "Container/Label";
    static constexpr const char* CameraPanClip = "PodiumCameraPan";
    static constexpr const char* WinnerClip = "RiderPodiumWinner";
    static constexpr int WinnerLayer = 2;
    static constexpr float LodRepeatDelay = 0.5f;  // seconds
    static inline const std::string DefaultEyewear = "KitEyewear_Brac";
    static inline const std::string GCLabelSuffix = " - General Classification";

    Engine::Handle<World> world;
    Engine::Handle<CameraManager> cameraManager;
    std::shared_ptr<Kelm::Session> session;
    Engine::Handle<Engine::ParticleSystem> firework1, firework2, firework3;
    Engine::Handle<Engine::Camera> camera;
    Engine::TemplateRef PodiumCharacter;  // the rider object placed on each step
    Kelm::PodiumMode mode = Kelm::PodiumMode::Result;
    std::vector<Engine::Handle<Player>> podiumPlayers;

    // Places the first three riders of the standings of `mode`; false without a session.
    bool Setup();
    // Plays the camera's pan from its start.
    void StartCameraPan();
    // A copy of the podium character on step `pos` (1 to 3), handed to `onPlayerFirstMade`
    // before it is bound to the rider; none without that step's marker or a usable character.
    Engine::Handle<Player> AddPodiumRider(std::shared_ptr<Kelm::Rider> rider, int pos,
                                          const std::function<void(Player&)>& onPlayerFirstMade);

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }
    void Start() override;

private:
    // Rider ids of the leaders of the general, sprint, mountains and youth classifications;
    // "" where a classification has no leader.
    using Leaders = std::array<std::string, 4>;

    void TakeLinks();
    void ShowCamera();
    void SetLabel(const std::string& text);
    void PlayFireworks();
    void ClearPodiumPlayers();
    std::shared_ptr<Kelm::Rider> RiderOfRow(const Kelm::TimeResult& row) const;
    void DressOffline(Player& player, const Kelm::Rider& rider, const Leaders& leaders) const;
    void PlayWinnerAnimation(Player& winner) const;
    Engine::Routine ForceHighestLODAfter(Engine::Handle<Player> player, float seconds);

    bool linked = false;
    static inline Engine::Handle<Podium> instance;
};
