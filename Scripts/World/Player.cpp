/*
 * Turns a rider record, team and discipline into a dressed rider object, then keeps it in step
 * with the record. IdentifyAs binds the record and clears the cached kits; UpdateRider then
 * compares each id of the worn kit with the matching last... field and rebuilds only what differs.
 * Update repeats that comparison every frame, so changing a kit or an override is enough to get it
 * applied. Garments are materials in slots of the first body's list, while hair, helmet, eyewear,
 * shoes and bike are objects mounted under named transforms. Changes to the material list raise
 * updateMaterialsCopy, which Update answers with one broadcast.
 */
#include "Scripts/World/Player.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/BikeColor.h"
#include "Scripts/Presentation/BikeWheels.h"
#include "Scripts/Presentation/RaceNumber.h"
#include "Scripts/Presentation/RiderMorphs.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/RiderNametag.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Physics/Collider.h"

TAVRIN_REGISTER_COMPONENT(Player);

namespace {

constexpr std::string_view HeadPath =
    "Character/ArmatureContainer/Armature/root/spine05/spine04/spine03/spine02/spine01/neck01/"
    "head/";
constexpr std::string_view HairMount = "HairItem";
constexpr std::string_view HelmetMount = "HeadItem";
constexpr std::string_view EyewearMount = "EyewearItem";
constexpr std::string_view LeftShoeMount =
    "Character/ArmatureContainer/Armature/root/pelvis.L/upperleg01.L/upperleg02.L/lowerleg02.L/"
    "foot.L/ShoeItemL";
constexpr std::string_view RightShoeMount =
    "Character/ArmatureContainer/Armature/root/pelvis.R/upperleg01.R/upperleg02.R/lowerleg02.R/"
    "foot.R/ShoeItemR";
constexpr std::string_view BikeMount = "Character/BikeContainer/Bike";

// A team record without a kit names no item at all; its riders wear the default kit rather
// than the bare body.
bool NamesNoItem(const Kelm::Kit& kit) {
    // A type for which the kit has no slot counts as empty, so one non-empty id in any slot is
    // enough to keep the team's kit.
    return std::all_of(Kelm::Kit::Types().begin(), Kelm::Kit::Types().end(),
                       [&](const std::string& type) {
                           const std::string* slot = kit.Slot(type);
                           return slot == nullptr || slot->empty();
                       });
}

}  // namespace

void Player::Reflect(Engine::TypeBuilder<Player>& t) {
    t.Field("raceNumberManager", &Player::raceNumberManager);
}

void Player::Awake() {
    FindParts();
    defaultKit = Kelm::Kit::DefaultKit();
    defaultTTKit = Kelm::Kit::DefaultTTKit();
    // A material set beforehand is kept. Alpha 0 is what makes an unused garment slot invisible.
    if (!emptyMaterial) {
        emptyMaterial = std::make_shared<Engine::Material>("Empty");
        emptyMaterial->color = Engine::Color(1, 1, 1, 0);
    }
}

// Can run more than once: Awake calls it, and IdentifyAs calls it again while the vendor or the
// world is still unknown, for example when one of them did not exist at Awake. Each step must
// therefore tolerate being repeated.
void Player::FindParts() {
    if (Vendor* store = Vendor::Instance())
        vendor = store->SelfAs<Vendor>();
    if (World* current = World::Instance())
        world = current->SelfAs<World>();
    riderAI = GetComponent<RiderAI>();
    riderController = GetComponent<RiderController>();
    riderMorphs = GetComponent<RiderMorphs>();
    remotePlayer = GetComponent<RemotePlayer>();
    if (auto character = Child("Character"))
        lodGroup = character->GetComponent<Engine::LODGroup>();
    lodBike = Child("Character/BikeContainer/Bike/LOD Bike");
    const auto rendererAt = [&](const std::string& path) {
        auto found = Child(path);
        return found ? found->GetComponent<Engine::Renderer>() : Engine::Handle<Engine::Renderer>();
    };
    lodStage1Renderer = rendererAt(characterLod1Path);
    lodStage2Renderer = rendererAt(characterLod2Path);
    lodStage3Renderer = rendererAt(characterLod3Path);
    lodStage4Renderer = rendererAt(characterLod4Path);
    // Template data cannot name renderers in a level-of-detail list: the four bodies make the
    // four levels, nearest first.
    if (Engine::LODGroup* group = lodGroup.Get(); group && group->lods.empty()) {
        // The empty-list test above stops a second run from adding the bodies again. A body that
        // is missing is skipped and the others keep their own heights: without the second one the
        // list holds 0.1, 0.015 and 0.005.
        const Engine::Handle<Engine::Renderer> bodies[] = {lodStage1Renderer, lodStage2Renderer,
                                                           lodStage3Renderer, lodStage4Renderer};
        const float heights[] = {0.1f, 0.04f, 0.015f, 0.005f};
        for (std::size_t level = 0; level < std::size(bodies); ++level) {
            if (bodies[level])
                group->lods.push_back({heights[level], {bodies[level]}});
        }
    }
}

// The path is relative to the rider's own transform; a path that leads nowhere gives an empty
// handle, which callers test before use.
Engine::Handle<Engine::GameObject> Player::Child(std::string_view path) const {
    Engine::Transform* found = gameObject->transform.Find(path);
    return found ? found->gameObject->Self() : Engine::Handle<Engine::GameObject>();
}

void Player::Start() {
    weightKgTotal = GetTotalWeightKg();
}

float Player::ScaleFor(float heightM, float weightKgBody) {
    // Both ratios are 1 for the reference rider, and weight counts for more than height. Only a
    // quarter of the difference reaches the scale: 1.90 m and 85 kg give a size of about 1.17, so
    // the rider is drawn at about 1.04. This keeps extreme records close to the common skeleton
    // size.
    const float size = std::pow(heightM / 1.75f, 0.3f) * std::pow(weightKgBody / 70.0f, 0.7f);
    return 1.0f + 0.25f * (size - 1.0f);
}

void Player::IdentifyAs(std::shared_ptr<Kelm::Rider> identityRider,
                        std::shared_ptr<Kelm::Team> riderTeam, Kelm::Discipline riderDiscipline,
                        Engine::Handle<RiderNametag> nametag) {
    // Binding may come before the parts were found, and the steps below need the renderer, morph
    // and controller handles.
    if (!vendor || !world)
        FindParts();
    // Both kits are copies built from the previous team and rider, so they must go before the new
    // ones are dressed. The last... ids stay: an item that both riders wear is left mounted.
    myKit.reset();
    myTTKit.reset();
    rider = std::move(identityRider);
    team = std::move(riderTeam);
    discipline = riderDiscipline;
    updateMaterialsCopy = true;
    // Without a rider the object is only unbound: the nametag argument is not stored, and size,
    // weight and items stay as they were until the next binding or update.
    if (!rider)
        return;
    rider->_threadSafeSalaryValue = rider->SalaryValue();
    Nametag = std::move(nametag);
    // The own rider and online riders keep the names others find them by.
    if (gameObject->name != MyPlayerName && !IsRemote)
        gameObject->name = "Rider_" + rider->GOBID();

    const Engine::Color skin = rider->SkinColor();
    const float dr = skin.r - lastSkinColor.r, dg = skin.g - lastSkinColor.g,
                db = skin.b - lastSkinColor.b, da = skin.a - lastSkinColor.a;
    // Compares the squared distance between the colours, so the limit of 1e-10 means a distance of
    // 0.00001. Rebinding to a rider with the same skin then makes no new material.
    if (dr * dr + dg * dg + db * db + da * da >= 1e-10f) {
        if (Engine::Renderer* body = lodStage1Renderer.Get(); body && !body->materials.empty()) {
            // The colour goes onto a clone, since the material in slot 0 may be shared with other
            // riders and tinting it directly would recolour them too.
            auto material = body->materials[0] ? body->materials[0]->Clone()
                                               : std::make_shared<Engine::Material>("SkinAll");
            material->color = skin;
            body->materials[0] = material;
        }
        lastSkinColor = skin;
    }

    // Works on a copy, so the added "female" entry does not end up in the rider's record.
    std::map<std::string, float> morphs = rider->morphs;
    morphs["female"] = rider->gender == Kelm::Gender::Female ? 0.8f : 0.0f;
    if (RiderMorphs* shapes = riderMorphs.Get())
        shapes->SetMorphs(std::move(morphs));

    const float scale = ScaleFor(rider->height, rider->weight);
    gameObject->transform.SetLocalScale(Engine::Vector3(scale, scale, scale));
    weightKg = rider->weight;
    if (RiderController* controller = riderController.Get())
        controller->cadence = rider->cadence;

    // The record's pex number picks one expression set: a value of 3 gives "PexCasual3",
    // "PexEffort3" and so on, one name in each list.
    const std::string pex = std::to_string(rider->pex);
    PedalExpressionsCasual = {"PexCasual" + pex};
    PedalExpressionsEffort = {"PexEffort" + pex};
    PedalExpressionsSuffer = {"PexSuffer" + pex};
    PedalExpressionsOutOfSaddle = {"PexOOS" + pex};
    PedalExpressionsSprint = {"PexSprint" + pex};
    PedalExpressionsAero = {"PexAero" + pex};
    PedalExpressionsVictory = {"PexVictory" + pex};

    if (RiderNametag* tag = Nametag.Get())
        tag->SetPlayer(SelfAs<Player>());
    // In podium mode the jersey set from outside is kept. Otherwise it must be found before
    // UpdateRider, which compares it with the last one worn.
    if (!PodiumMode)
        CompetitionJersey = FindCompetitionJersey();
    UpdateRider();
}

std::optional<Kelm::Competition> Player::FindCompetitionJersey() const {
    const World* current = World::Instance();
    if (current == nullptr || !current->racingSession || !rider)
        return std::nullopt;
    const auto& session = *current->racingSession;
    std::shared_ptr<Kelm::RaceStage> stage = session.stage();
    std::shared_ptr<Kelm::Race> root = session.RootRace();
    if (!stage || !root)
        return std::nullopt;
    // The order has to match the race's competitions list, because the index found here is used
    // there. The first match wins: a rider leading both the sprint (index 1) and the youth (index
    // 3) classification wears competitions[1]. Riders are matched by id, so separate copies of a
    // record still agree.
    const std::shared_ptr<Kelm::Rider> leaders[] = {stage->LeaderGC(), stage->LeaderSprint(),
                                                    stage->LeaderKOM(), stage->LeaderYouth()};
    for (std::size_t i = 0; i < std::size(leaders); ++i) {
        if (leaders[i] && leaders[i]->id == rider->id && i < root->competitions.size())
            return root->competitions[i];
    }
    return std::nullopt;
}

// The master override beats the discipline and both other overrides. The reference points into
// this player's own kits, so resetting or replacing them ends its validity.
const Kelm::Kit& Player::WornKit() {
    if (KitMasterOverride)
        return *KitMasterOverride;
    return discipline == Kelm::Discipline::TimeTrial ? TTKit() : RoadKit();
}

const Kelm::Kit& Player::RoadKit() {
    // An override is returned as it is, without the rider's unique jersey.
    if (KitOverrideRoad)
        return *KitOverrideRoad;
    // Copied once and kept until IdentifyAs resets it, so a later SetTeam alone does not change
    // the road kit. The copy also lets the unique jersey be written below without altering the
    // team's record.
    if (!myKit)
        myKit = team && !NamesNoItem(team->kit) ? team->kit : defaultKit;
    if (rider && !rider->uniqueJersey.empty())
        myKit->jersey = rider->uniqueJersey;
    return *myKit;
}

const Kelm::Kit& Player::TTKit() {
    // The time-trial source is the override, then the team's kit if it names any item, then the
    // default.
    const Kelm::Kit& source = KitOverrideTT                       ? *KitOverrideTT
                              : team && !NamesNoItem(team->ttKit) ? team->ttKit
                                                                  : defaultTTKit;
    // Starts from the road kit, because the fields not assigned below, such as the shoes, carry
    // over from it. The copy is made once, while the assigned fields are refreshed on every call
    // so that a changed override shows at once.
    if (!myTTKit)
        myTTKit = RoadKit();
    myTTKit->helmet = source.helmet;
    myTTKit->skinsuit = source.skinsuit;
    myTTKit->socks = source.socks;
    myTTKit->gloves = source.gloves;
    myTTKit->bike = source.bike;
    myTTKit->wheels = source.wheels;
    myTTKit->properties = source.properties;
    // Cleared ids make UpdateRider remove what the road kit had put on: the skinsuit stands in for
    // jersey and shorts. Eyewear can still appear through EyewearOverride, which is read
    // separately from the kit.
    myTTKit->eyewear.clear();
    myTTKit->shorts.clear();
    myTTKit->jersey.clear();
    return *myTTKit;
}

// Returns 0 when no number can be given: no race under way, no rider, or a rider who is not among
// the entrants.
int Player::RaceNumber() const {
    const World* current = World::Instance();
    if (current == nullptr || !current->racingSession || !current->racingSession->race || !rider)
        return 0;
    const Kelm::Race& race = *current->racingSession->race;
    const Vendor* store = Vendor::Instance();
    const int season =
        (store && store->myPlayerData) ? store->myPlayerData->campaign.currentSeason : 0;
    const int stored = rider->GetRaceNumberForRace(race, season);
    if (stored > 0)
        return stored;
    const auto& entrants = race.entrants;
    const auto found = std::find(entrants.begin(), entrants.end(), rider->id);
    // Without a stored number the rider gets the place in the entrant list counted from 1, so the
    // entrant at index 2 wears 3.
    return found == entrants.end() ? 0 : static_cast<int>(found - entrants.begin()) + 1;
}

bool Player::Visible() const {
    // One visible body is enough, since the level of detail decides which of the four is drawn.
    const std::array<const Engine::Renderer*, 4> bodies = {
        lodStage1Renderer.Get(), lodStage2Renderer.Get(), lodStage3Renderer.Get(),
        lodStage4Renderer.Get()};
    return Engine::Renderer::AnyVisible(bodies);
}

bool Player::VisibleThisFrame() const {
    const std::int64_t frame = Engine::Time::FrameCount();
    // The cached answer belongs to one frame number. The initial -1 matches no frame, so the first
    // call works it out; a change later in the same frame is seen from the next one.
    if (frame != visibleFrame) {
        visibleFrame = frame;
        visibleThisFrame = Visible();
    }
    return visibleThisFrame;
}

// Call after the record's weight changes; the total follows at the next Update.
void Player::UpdateStats() {
    if (rider)
        weightKg = rider->weight;
}

// Hides or shows the nametag together with the body. SetVisible and ToggleDelayed leave the tag
// alone.
void Player::Toggle(bool visible) {
    if (RiderNametag* tag = Nametag.Get())
        tag->visible = visible;
    SetVisible(visible);
}

void Player::SetVisible(bool visible) {
    SetPlayerLayerVisibility(gameObject->transform, visible);
}

Engine::RoutineHandle Player::ToggleDelayed(bool visible, float waitSeconds) {
    return StartRoutine(SetVisibleAfter(visible, waitSeconds));
}

// The arguments are taken by value because the routine outlives the call that started it;
// references could dangle by the time the wait ends.
Engine::Routine Player::SetVisibleAfter(bool visible, float waitSeconds) {
    co_await Engine::WaitForSeconds{waitSeconds};
    SetVisible(visible);
}

void Player::SetTriggersLive(bool live) {
    for (const Engine::Handle<Engine::Collider>& collider :
         gameObject->GetComponentsInChildren<Engine::Collider>(true)) {
        // Solid colliders keep their state, so the rider can still be hit while its triggers are
        // off.
        if (collider->isTrigger)
            collider->SetEnabled(live);
    }
}

void Player::SetPlayerLayerVisibility(Engine::Transform& root, bool visible) {
    Engine::ObjectLayer& layer = root.gameObject->layer;
    // Only the two visibility layers are exchanged. Objects on another layer, such as the preview
    // layer, keep it, and showing the rider again cannot pull them onto the player layer. The walk
    // goes on through the children whatever the parent's layer is.
    if (!visible && layer == PlayerLayer)
        layer = InvisibleLayer;
    else if (visible && layer == InvisibleLayer)
        layer = PlayerLayer;
    for (Engine::Transform* child : root.Children())
        SetPlayerLayerVisibility(*child, visible);
}

// Forces the next UpdateRider to apply everything again. An empty id is a valid "nothing worn", so
// the reset uses values that stand for no real choice: NoItem for ids and -111 for hair, where 0
// already means no hair.
void Player::ResetLastKitVars() {
    for (std::string* last :
         {&lastBike, &lastWheels, &lastCharacter, &lastHelmet, &lastEyewear, &lastSkinSuit,
          &lastJersey, &lastShorts, &lastSocks, &lastShoes, &lastGloves})
        *last = NoItem;
    lastHair = -111;
    lastCompetitionJersey.reset();
    competitionJerseyPending = true;
    lastSkinColor = Engine::Color(0, 0, 0, 1);
}

Engine::Handle<Engine::GameObject> Player::UpdateItem(const std::string& id,
                                                      const std::string& type,
                                                      Engine::Transform* path, bool destroyOnly) {
    // A skeleton without this mount simply goes without the item.
    if (path == nullptr)
        return {};
    if (Engine::Transform* old = path->Find("Item")) {
        // Renamed first, so that a search for "Item" finds the new object and not the outgoing
        // one, even if destruction is not immediate.
        old->gameObject->name = "_OldItem";
        gameObject->Owner().Destroy(*old->gameObject);
    }
    // The old item is already gone here, so this path, like an unknown id below, leaves the mount
    // empty.
    if (destroyOnly)
        return {};
    Engine::Log::Info("Update item {}, {}", id, type);
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    // Item ids come from records: they are only looked up among the known templates.
    if (id.empty() || !scenes.HasTemplate(id))
        return {};
    Engine::Handle<Engine::GameObject> made = scenes.Instantiate(id);
    if (!made)
        return {};
    made->transform.SetParent(path, false);
    made->name = "Item";
    if (gameObject->layer == PreviewLayer)
        Vendor::SetLayerRecursively(*made, PreviewLayer);
    return made;
}

// Call after each mounting, because a new item brings new renderers that the group does not know
// yet. An empty handle or a rider without a group is ignored.
void Player::FollowBodyLevels(const Engine::Handle<Engine::GameObject>& item, int lastLevel) {
    Engine::LODGroup* group = lodGroup.Get();
    if (group == nullptr || !item)
        return;
    for (const Engine::Handle<Engine::Renderer>& renderer :
         item->GetComponentsInChildren<Engine::Renderer>(true))
        group->Attach(renderer, lastLevel);
}

// The wheels belong to the mounted bike, so this is needed after a bike change as well as after a
// wheel change. Without a bike, or with one that has no BikeWheels, the stored wheel handles stay
// unchanged.
void Player::FitWheels(const std::string& wheelSet) {
    BikeWheels* wheels = ins_Bike ? ins_Bike->GetComponent<BikeWheels>().Get() : nullptr;
    if (wheels == nullptr)
        return;
    wheels->SetWheelSet(wheelSet);
    ins_FrontWheel = wheels->ins_FrontWheel;
    ins_BackWheel = wheels->ins_BackWheel;
}

void Player::UpdateCustomKitColors() {
    if (BikeColor* colours = ins_Bike ? ins_Bike->GetComponent<BikeColor>().Get() : nullptr)
        colours->SetColors(kit().properties, true);
}

float Player::ItemWeight(const std::shared_ptr<Kelm::KitItem>& item) {
    return item ? item->weightKg : 0.0f;
}

// Each block follows the same pattern: compare the wanted id with the last one, apply it, then
// record it. Recording happens even when nothing could be mounted, so an unknown id is tried once
// and not every frame.
void Player::UpdateRider() {
    const Vendor* store = Vendor::Instance();
    const auto item = [&](const std::string& id) {
        return store ? store->GetKitItem(id) : std::shared_ptr<Kelm::KitItem>();
    };
    const auto at = [&](std::string_view path) { return gameObject->transform.Find(path); };
    const auto onHead = [&](std::string_view mount) {
        return at(std::string(HeadPath) + std::string(mount));
    };

    // Hair comes before the helmet because the helmet's size below depends on whether hair is
    // mounted. Numbers under 1 only remove the old hair; 2 mounts the template "Hair2".
    const int hair = rider ? rider->Hair() : 0;
    if (hair != lastHair) {
        Engine::Transform* mount = onHead(HairMount);
        ins_Hair = UpdateItem("Hair" + std::to_string(hair), "Hair", mount, hair < 1);
        lastHair = hair;
    }

    const Kelm::Kit& worn = WornKit();
    // A kit without a bike or wheels still rides the default ones (weighed as none).
    const Kelm::Kit& fallback =
        discipline == Kelm::Discipline::TimeTrial ? defaultTTKit : defaultKit;
    const std::string& shownBike = worn.bike.empty() ? fallback.bike : worn.bike;
    const std::string& shownWheels = worn.wheels.empty() ? fallback.wheels : worn.wheels;
    // Compares the kit's own id, not the fallback's, so that the stored value also describes a kit
    // that names no bike. The first pass still gets in, because NoItem differs from an empty id.
    if (worn.bike != lastBike) {
        Engine::SceneManager& scenes = gameObject->Owner().Scenes();
        Engine::Transform* mount = at(BikeMount);
        // The template is checked before the old bike is removed, so a bike id that cannot be
        // built leaves the rider on the present bike. The other items work the opposite way and
        // come off first.
        if (mount != nullptr && !shownBike.empty() && scenes.HasTemplate(shownBike)) {
            if (Engine::Transform* old = mount->Find("Bike")) {
                old->gameObject->name = "_OldBike";
                gameObject->Owner().Destroy(*old->gameObject);
            }
            ins_Bike = scenes.Instantiate(shownBike);
            if (ins_Bike) {
                ins_Bike->name = "Bike";
                ins_Bike->transform.SetParent(mount, false);
                if (gameObject->layer == PreviewLayer)
                    Vendor::SetLayerRecursively(*ins_Bike, PreviewLayer);
                // A new bike needs its wheels and colours at once: an unchanged wheel id would
                // skip the wheel block below.
                FitWheels(shownWheels);
                if (!worn.properties.empty())
                    UpdateCustomKitColors();
                // Comes after the swap, since the old bike's parts go away with it.
                if (RiderController* controller = riderController.Get())
                    controller->ForgetBikeParts();
            }
        }
        lastBike = worn.bike;
        KitBike = item(worn.bike);
        bikeWeight = ItemWeight(KitBike);
    }
    if (worn.wheels != lastWheels) {
        FitWheels(shownWheels);
        lastWheels = worn.wheels;
        KitWheels = item(worn.wheels);
        wheelsWeight = ItemWeight(KitWheels);
    }
    const std::string& helmet = HelmetOverride ? *HelmetOverride : worn.helmet;
    if (helmet != lastHelmet) {
        ins_Helmet = UpdateItem(helmet, "Helmets", onHead(HelmetMount), false);
        FollowBodyLevels(ins_Helmet, HelmetLastLevel);
        if (!PodiumMode && ins_Hair && ins_Helmet) {
            Engine::Transform& t = ins_Helmet->transform;
            // With hair underneath, the helmet is made 5 % larger. This runs only for a newly
            // mounted helmet, so the factor is applied once and does not build up from frame to
            // frame.
            t.SetLocalScale(t.LocalScale() * 1.05f);
        }
        lastHelmet = helmet;
        KitHelmet = helmet;
    }
    const std::string& eyewear = EyewearOverride ? *EyewearOverride : worn.eyewear;
    if (eyewear != lastEyewear) {
        ins_Eyewear = UpdateItem(eyewear, "Eyewear", onHead(EyewearMount), false);
        FollowBodyLevels(ins_Eyewear, EyewearLastLevel);
        lastEyewear = eyewear;
        KitEyewear = eyewear;
    }
    if (worn.shoes != lastShoes) {
        ins_LeftShoe = UpdateItem(worn.shoes, "Shoes", at(LeftShoeMount), false);
        ins_RightShoe = UpdateItem(worn.shoes, "Shoes", at(RightShoeMount), false);
        FollowBodyLevels(ins_LeftShoe, ShoesLastLevel);
        FollowBodyLevels(ins_RightShoe, ShoesLastLevel);
        lastShoes = worn.shoes;
        KitShoes = worn.shoes;
    }
    // The table holds references to the members, so writing to last and applied in the loop
    // updates the player itself. Each row must pair a garment's id with its own slot and fields.
    const struct {
        const std::string& id;
        std::string& last;
        int slot;
        std::shared_ptr<Kelm::KitItem>& applied;
    } garments[] = {{worn.skinsuit, lastSkinSuit, SkinsuitSlot, KitSkinsuit},
                    {worn.jersey, lastJersey, JerseySlot, KitJersey},
                    {worn.shorts, lastShorts, ShortsSlot, KitShorts},
                    {worn.socks, lastSocks, SocksSlot, KitSocks},
                    {worn.gloves, lastGloves, GlovesSlot, KitGloves}};
    for (const auto& garment : garments) {
        if (garment.id == garment.last)
            continue;
        UpdateTextureKit(garment.id, garment.slot, false, 0);
        garment.last = garment.id;
        garment.applied = item(garment.id);
    }
    // The pending flag covers a first binding with no leader's jersey, where both optionals are
    // empty and nothing would seem changed. The names are compared only when both hold a value:
    // the test before has already dealt with one being empty.
    if (competitionJerseyPending ||
        CompetitionJersey.has_value() != lastCompetitionJersey.has_value() ||
        (CompetitionJersey && CompetitionJersey->name != lastCompetitionJersey->name)) {
        competitionJerseyPending = false;
        lastCompetitionJersey = CompetitionJersey;
        WearCompetitionJersey();
    }
}

void Player::WearCompetitionJersey() {
    // A change to none takes the jersey off too: a preview rider bound again to a rider who
    // leads nothing must not keep the last one's jersey.
    if (!CompetitionJersey) {
        // Clearing both slots also removes the dots left by a mountains leader.
        UpdateTextureKit("", CompetitionJerseySlot, false, 0);
        UpdateTextureKit("", CompetitionPatternSlot, false, 0);
        return;
    }
    Engine::Log::Info("Competition jersey name: {}", CompetitionJersey->name);
    // A colour that does not parse is black, never see-through (that marks a part not worn).
    Engine::Color colour = CompetitionJersey->Color();
    colour.a = 1.0f;
    // A mountains leader gets a white jersey with the competition's colour on the dots. The others
    // get the colour on the jersey itself and an empty pattern slot.
    const bool dotted = CompetitionJersey->name == Kelm::Race::MountainsClassification;
    // Placed as a duplicate because its colour is written below, which must not reach a material
    // used elsewhere. The pattern has the higher queue value, 3002 against 3001, to be drawn over
    // the jersey.
    auto jersey =
        UpdateTextureKit("KitJerseys_CompetitionJersey", CompetitionJerseySlot, true, 3001);
    auto pattern = UpdateTextureKit(dotted ? "KitJerseys_CompetitionJerseyPolka" : "",
                                    CompetitionPatternSlot, true, 3002);
    if (jersey)
        jersey->color = dotted ? Engine::Color(1, 1, 1, 1) : colour;
    if (pattern)
        pattern->color = colour;
}

std::shared_ptr<Engine::Material> Player::UpdateTextureKit(const std::string& resourceId, int pos,
                                                           bool duplicate, int renderQueue) {
    Engine::Renderer* body = lodStage1Renderer.Get();
    if (body == nullptr || pos < 0)
        return nullptr;
    // Grows the list just far enough and fills the gap with the invisible material: slot 7 on a
    // list of three makes it eight long, with slots 3 to 7 empty until garments are put in.
    if (body->materials.size() <= static_cast<std::size_t>(pos))
        body->materials.resize(static_cast<std::size_t>(pos) + 1, emptyMaterial);
    Vendor* store = Vendor::Instance();
    std::shared_ptr<Engine::Material> material;
    if (!resourceId.empty() && resourceId != "Empty" && store != nullptr) {
        // A painted item's material comes first; the picture is looked up only when there is none.
        if (auto kitItem = store->GetKitItem(resourceId); kitItem && kitItem->tailorKit)
            material = kitItem->tailorKit->Material();
        // Garment pictures are pooled by id; each rider's slot gets a material of its own
        // around the shared picture.
        if (!material) {
            if (auto picture = store->GetAndPool<TextureAsset>(resourceId, "Kits", true);
                picture && picture->texture) {
                material = std::make_shared<Engine::Material>(resourceId);
                material->mainTexture = picture->texture;
            }
        }
    }
    // Set before the early return too, because emptying a slot also has to reach the other bodies.
    updateMaterialsCopy = true;
    if (!material) {
        body->materials[static_cast<std::size_t>(pos)] = emptyMaterial;
        return nullptr;
    }
    // Cloned before the queue is set, so with duplicate on, neither this value nor a caller's
    // later colour change touches the source material.
    if (duplicate)
        material = material->Clone();
    if (renderQueue > 0)
        material->renderQueue = renderQueue;
    body->materials[static_cast<std::size_t>(pos)] = material;
    return material;
}

void Player::Update() {
    weightKgTotal = GetTotalWeightKg();
    // A number of 0 or less is looked up again each frame, so it appears once the race is known; a
    // positive one is left alone. In podium mode the display stays at 0.
    if (::RaceNumber* display = raceNumberManager.Get(); display && display->raceNumber <= 0) {
        display->raceNumber = 0;
        if (!PodiumMode)
            display->raceNumber = RaceNumber();
    }
    // Runs before the flag is read, so that several garments changed in one frame lead to a single
    // broadcast, sent in that same frame.
    UpdateRider();
    if (updateMaterialsCopy) {
        gameObject->BroadcastMessage("UpdateCopyMaterials");
        updateMaterialsCopy = false;
    }
    const World* current = World::Instance();
    if (current && current->session && lodGroup) {
        Engine::Handle<Player> active = current->session->ActivePlayer();
        // The active player is held at level 0, the most detailed body, whatever the distance.
        if (active.Get() == this)
            lodGroup->ForceLOD(0);
    }
}

void Player::OnDestroy() {
    // The rider takes its nametag's object down with it, so no label is left behind in the scene.
    if (RiderNametag* tag = Nametag.Get())
        gameObject->Owner().Destroy(*tag->gameObject);
}
