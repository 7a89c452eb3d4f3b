#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Competition.h"
#include "Scripts/Content/Discipline.h"
#include "Scripts/Content/Kit.h"
#include "engine/Engine.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/Renderer.h"

class RaceNumber;
class RemotePlayer;
class RiderAI;
class RiderController;
class RiderMorphs;
class RiderNametag;
class Vendor;
class World;
namespace Kelm {
class KitItem;
class Rider;
class Team;
}  // namespace Kelm

// The component at the root of every rider object: binds the object to one rider record with
// its team and the ride's discipline, builds the kit the rider wears, mounts its items and
// keeps its weights, race number, competition jersey and visibility.
class Player : public Engine::Component {
    TAVRIN_COMPONENT(Player, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Player>& t);

    // Layers that switch a rider's visibility.
    static constexpr int PlayerLayer = 8;
    static constexpr int InvisibleLayer = 9;
    // The preview layer: items mounted on a rider there go there too.
    static constexpr int PreviewLayer = 6;
    // Matches no item id, so the first update applies every item.
    static inline const std::string NoItem = "ZZZZZZZ";
    static inline const std::string MyPlayerName = "MyPlayer";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<Engine::LODGroup> lodGroup;
    float weightKg = 70;
    float weightKgTotal = 0;
    // Put into a garment slot that shows nothing: fully transparent, so the part is not drawn.
    std::shared_ptr<Engine::Material> emptyMaterial;
    std::shared_ptr<Kelm::Rider> rider;
    std::optional<Kelm::Competition> CompetitionJersey;
    Engine::Handle<RiderAI> riderAI;
    Engine::Handle<RiderController> riderController;
    Engine::Handle<RiderMorphs> riderMorphs;
    Engine::Handle<RemotePlayer> remotePlayer;
    std::optional<Kelm::Kit> KitOverrideRoad, KitOverrideTT, KitMasterOverride;
    bool PodiumMode = false;
    std::optional<std::string> HelmetOverride, EyewearOverride;
    std::shared_ptr<Kelm::Team> team;
    Kelm::Discipline discipline = Kelm::Discipline::Road;
    std::optional<Kelm::Kit> myKit, myTTKit;
    Kelm::Kit defaultKit, defaultTTKit;
    Engine::Handle<Engine::Renderer> lodStage1Renderer, lodStage2Renderer, lodStage3Renderer,
        lodStage4Renderer;
    std::string characterLod1Path = "Character/Rider";
    std::string characterLod2Path = "Character/CharacterLOD2/Rider";
    std::string characterLod3Path = "Character/CharacterLOD3/Rider";
    std::string characterLod4Path = "Character/CharacterLOD4/Rider";
    Engine::Handle<::RaceNumber> raceNumberManager;  // set in the template
    bool IsRemote = false;
    bool LinedUp = false;
    std::vector<std::string> PedalExpressionsCasual, PedalExpressionsEffort, PedalExpressionsSuffer,
        PedalExpressionsOutOfSaddle, PedalExpressionsSprint, PedalExpressionsAero,
        PedalExpressionsVictory;
    std::shared_ptr<Kelm::KitItem> KitBike, KitWheels, KitSkinsuit, KitJersey, KitShorts, KitSocks,
        KitGloves;
    std::string KitHelmet, KitEyewear, KitShoes;
    Engine::Handle<RiderNametag> Nametag;
    std::string lastBike = NoItem, lastWheels = NoItem, lastCharacter = NoItem, lastHelmet = NoItem,
                lastEyewear = NoItem, lastSkinSuit = NoItem, lastJersey = NoItem,
                lastShorts = NoItem, lastSocks = NoItem, lastShoes = NoItem, lastGloves = NoItem;
    int lastHair = 0;
    bool updateMaterialsCopy = true;
    std::optional<Kelm::Competition> lastCompetitionJersey;
    // The jersey slots are filled on the first update after binding, leader or not.
    bool competitionJerseyPending = true;
    Engine::Color lastSkinColor{0, 0, 0, 0};
    float bikeWeight = 0, wheelsWeight = 0;
    Engine::Handle<Engine::GameObject> lodBike;
    Engine::Handle<Engine::GameObject> ins_Hair, ins_FrontWheel, ins_BackWheel, ins_Bike,
        ins_Eyewear, ins_Helmet, ins_LeftShoe, ins_RightShoe;

    // Binds the object to the rider record; the podium and previews call it again to rebind.
    void IdentifyAs(std::shared_ptr<Kelm::Rider> identityRider, std::shared_ptr<Kelm::Team> team,
                    Kelm::Discipline discipline, Engine::Handle<RiderNametag> nametag);

    // The kit worn now.
    Kelm::Kit kit() { return WornKit(); }
    // The same, without a copy; valid until the player's kit or its overrides change.
    const Kelm::Kit& WornKit();
    Kelm::Discipline CurrentDiscipline() const { return discipline; }
    int RaceNumber() const;
    bool Visible() const;
    // The same, worked out once a frame however many ask (the limbs' solvers ask each frame).
    bool VisibleThisFrame() const;
    float GetTotalWeightKg() const { return weightKg + bikeWeight + wheelsWeight; }
    void SetTeam(std::shared_ptr<Kelm::Team> value) { team = std::move(value); }
    void UpdateStats();
    void Toggle(bool visible);
    void SetVisible(bool visible);
    // Switches the rider's triggers (avoidance sphere, draft cone) on or off. A rider being
    // loaded stands where every other one does until the line-up: with its triggers off, no
    // pair of riders is tracked before they have places of their own.
    void SetTriggersLive(bool live);
    Engine::RoutineHandle ToggleDelayed(bool visible, float waitSeconds);
    static void SetPlayerLayerVisibility(Engine::Transform& root, bool visible);
    void ResetLastKitVars();
    // Mounts one kit item under `path` as its child "Item"; none without a template.
    Engine::Handle<Engine::GameObject> UpdateItem(const std::string& id, const std::string& type,
                                                  Engine::Transform* path, bool destroyOnly);
    // Shows the item's renderers with the body's levels of detail up to `lastLevel`.
    void FollowBodyLevels(const Engine::Handle<Engine::GameObject>& item, int lastLevel);
    // The finest levels of detail of the body that still show each worn item: farther off, the
    // body drops its detail and the item (a few pixels) is not drawn.
    static constexpr int HelmetLastLevel = 1, ShoesLastLevel = 1, EyewearLastLevel = 0;
    // Garment slots of the level-1 body's material list; the other levels copy the list.
    static constexpr int SkinsuitSlot = 2, JerseySlot = 3, ShortsSlot = 4, SocksSlot = 5,
                         GlovesSlot = 6;
    // The leader's jersey worn over the rider's own, and the pattern over it (the mountains
    // leader's dots).
    static constexpr int CompetitionJerseySlot = 7, CompetitionPatternSlot = 8;
    // Puts one garment into a body material slot: a painted item's own material, else a
    // material showing the garment picture of the id; `emptyMaterial` for "" or an id with no
    // picture (then none is returned). `duplicate` places a copy; a `renderQueue` above 0 is
    // set on what is placed.
    std::shared_ptr<Engine::Material> UpdateTextureKit(const std::string& resourceId, int pos,
                                                       bool duplicate, int renderQueue);
    // Puts the leader's jersey of `CompetitionJersey` on, or takes it off when none.
    void WearCompetitionJersey();
    // Applies every kit item whose id changed since it was last applied.
    void UpdateRider();
    // Paints the mounted bike in the kit's colours at once.
    void UpdateCustomKitColors();

    // Rider size: 1 at 1.75 m and 70 kg.
    static float ScaleFor(float heightM, float weightKgBody);
    // A bike or wheels item's weight; 0 when the item is missing.
    static float ItemWeight(const std::shared_ptr<Kelm::KitItem>& item);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void FindParts();
    // Fits the mounted bike with a wheel set and keeps its wheels.
    void FitWheels(const std::string& wheelSet);
    Engine::Handle<Engine::GameObject> Child(std::string_view path) const;
    Engine::Routine SetVisibleAfter(bool visible, float waitSeconds);
    std::optional<Kelm::Competition> FindCompetitionJersey() const;
    mutable std::int64_t visibleFrame = -1;
    mutable bool visibleThisFrame = false;
    const Kelm::Kit& RoadKit();
    const Kelm::Kit& TTKit();
};
