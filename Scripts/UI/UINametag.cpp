/*
 * Binds a tag to a rider and keeps its look current. SetPlayer fills in what stays fixed for the
 * rider: name, flag, badge, jerseys and extra width. Update then refreshes the width, energy ring
 * and backdrop on drawn frames, while UpdateGraphics sets fade and scale from the distance to the
 * active camera. Tags share the counter World::NametagsShowing, so those handled earlier take the
 * places first. Either update looks the parts up if SetPlayer has not done so yet.
 */
#include "Scripts/UI/UINametag.h"

#include <algorithm>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/CameraProperties.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/LeaderJerseys.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Ingame/UIWidgets.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Math/Mathf.h"

TAVRIN_REGISTER_COMPONENT(UINametag);
TAVRIN_SCREEN_CONTRACT(UINametag);

namespace {

// Null unless the player is remote, its RemotePlayer is still there and an online player is
// attached to it.
const Kelm::OnlinePlayer* OnlineOf(const Player& player) {
    const RemotePlayer* remote = player.IsRemote ? player.remotePlayer.Get() : nullptr;
    return remote != nullptr ? remote->onlinePlayer.get() : nullptr;
}

bool OfCareerTeam(const Player& player) {
    return (player.rider ? player.rider->teamId : std::string()) == Kelm::Session::CareerTeamId();
}

const Kelm::Session* CurrentSession() {
    const World* world = World::Instance();
    return world ? world->session.get() : nullptr;
}

}  // namespace

void UINametag::Reflect(Engine::TypeBuilder<UINametag>& t) {
    t.Field("maxCameraAlphaDistance", &UINametag::maxCameraAlphaDistance)
        .Field("maxScalarDistance", &UINametag::maxScalarDistance)
        .Field("friendlyColor", &UINametag::friendlyColor)
        .Field("activatedColor", &UINametag::activatedColor);
}

// LookUp and SetPlayer find parts by these same names, so a part renamed in the layout has to
// change here and there together.
std::vector<ScreenPath> UINametag::RequiredPaths(const UINametag&) {
    std::vector<ScreenPath> paths{Requires<Engine::RectTransform>(""),
                                  Requires<Engine::CanvasGroup>("Panel"),
                                  Requires<Engine::Image>("Panel"),
                                  Requires<Engine::Text>("Panel/Name"),
                                  Requires<Engine::Image>("Panel/Flag"),
                                  Requires<Engine::CanvasGroup>("Panel/Radials"),
                                  Requires<Engine::Image>("Panel/Radials/RadialTank"),
                                  Requires<Engine::Image>("Panel/Rank")};
    // The polka jersey is kept apart from Names and needs its own entry.
    for (const char* jersey : LeaderJerseys::Names)
        paths.push_back(Requires<Engine::Image>(std::string("Panel/") + jersey));
    paths.push_back(Requires<Engine::Image>(std::string("Panel/") + LeaderJerseys::PolkaName));
    return paths;
}

UIWidget* UINametag::Widget() const {
    return GetComponent<UIWidget>().Get();
}

void UINametag::LookUp() {
    lookedUp = true;
    if (World* w = World::Instance())
        world = w->SelfAs<World>();
    if (CameraManager* cameras = CameraManager::Instance())
        cameraManager = cameras->SelfAs<CameraManager>();
    rectTransform = GetComponent<Engine::RectTransform>();
    canvasGroup = ChildPart<Engine::CanvasGroup>(*gameObject, "Panel");
    image = ChildPart<Engine::Image>(*gameObject, "Panel");
    if (const Engine::Image* panel = image.Get())
        defaultBackdrop = panel->color;
    nametag = ChildPart<Engine::Text>(*gameObject, "Panel/Name");
    radialTank = ChildPart<Engine::Image>(*gameObject, "Panel/Radials/RadialTank");
    // The energy ring and its track are pictures the layout names.
    GameUI::LoadLayoutSprites(*gameObject);
}

bool UINametag::ActivePlayer() const {
    // Falls back to the global world so that the answer does not depend on LookUp having filled
    // the handle.
    const World* w = world ? world.Get() : World::Instance();
    return player && w && w->session && w->session->ActivePlayer() == player;
}

bool UINametag::ShouldShow() const {
    return visible && (ActivePlayer() || UIIngameMenu::NametagsShow);
}

// Without a Vendor, or with a setting that is not finite, the default 0.5 gives 1. Zero or
// negative settings pass through, which is why UpdateGraphics tests the multiplier before dividing
// by it.
float UINametag::NametagFadeDistance() {
    const Vendor* store = Vendor::Instance();
    const float setting = store ? store->GetSetting<float>("nametag_distance") : DefaultFadeSetting;
    return (std::isfinite(setting) ? setting : DefaultFadeSetting) * 2.0f;
}

// A camera without CameraProperties counts as 1. With scalarMult 1.5 and the setting at 0.5 the
// result is 1.5, which stretches a fade distance of 10 to 15.
float UINametag::ScalarMult() const {
    const CameraProperties* properties = cameraProperties.Get();
    return (properties ? properties->scalarMult : 1.0f) * NametagFadeDistance();
}

Engine::Color UINametag::FriendColor() const {
    const Vendor* store = Vendor::Instance();
    const Engine::Color f = store ? store->friendColor : Engine::Color(0, 1, 0, 1);
    // Only the hue comes from the store; the opacity is that of the team-mate colour, so both
    // kinds of backdrop are equally see-through.
    return {f.r, f.g, f.b, friendlyColor.a};
}

// The watched rider's colour wins over everything, then online friend, then team-mate, then the
// default.
Engine::Color UINametag::BackdropColor() const {
    const Player* p = player.Get();
    if (p == nullptr)
        return defaultBackdrop;
    if (ActivePlayer())
        return activatedColor;
    Engine::Color colour = defaultBackdrop;
    if (OfCareerTeam(*p))
        colour = friendlyColor;
    const Vendor* store = Vendor::Instance();
    const Kelm::OnlinePlayer* online = OnlineOf(*p);
    // Friendship can be tested only for a remote player and only while the local user has an
    // online profile.
    if (online != nullptr && store != nullptr && store->myOnlinePlayer) {
        const std::vector<int>& friends = store->myOnlinePlayer->friends;
        if (std::find(friends.begin(), friends.end(), online->id) != friends.end())
            colour = FriendColor();
    }
    return colour;
}

// Remote riders get the widest margin. Outside a racing session, local riders get the ring margin;
// in a race only career team-mates other than the user's own rider do, and the rest get the narrow
// one.
float UINametag::ExtraWidth() const {
    const Player* p = player.Get();
    if (p != nullptr && p->IsRemote)
        return RemoteExtraWidth;
    const Kelm::Session* session = CurrentSession();
    if (session == nullptr || session->type != Kelm::SessionType::Racing)
        return RingExtraWidth;
    if (p == nullptr || p == session->myPlayer.Get() || !OfCareerTeam(*p))
        return NoRingExtraWidth;
    return RingExtraWidth;
}

void UINametag::SetPlayer(Engine::Handle<Player> value) {
    // The parts must be found before the name, flag and width are written below.
    LookUp();
    RiderNametag::SetPlayer(std::move(value));
    const Player* p = player.Get();
    if (p == nullptr || !p->rider)
        return;
    gameObject->name = "Nametag_" + p->rider->FullName();
    // Names come from players and servers: shown exactly as written.
    if (Engine::Text* name = nametag.Get())
        name->SetPlainText(p->rider->FullNameNaturalCapped());
    if (Engine::Image* flag = ChildPart<Engine::Image>(*gameObject, "Panel/Flag").Get())
        GameUI::UpdateFlag(*flag, p->rider->country());
    const float extra = ExtraWidth();
    Engine::CanvasGroup* radials =
        ChildPart<Engine::CanvasGroup>(*gameObject, "Panel/Radials").Get();
    if (radials != nullptr) {
        // The margin doubles as the flag for showing the ring, so RingExtraWidth must stay
        // different from the other two constants. The comparison is exact because ExtraWidth
        // returns the constant itself.
        radials->alpha = extra == RingExtraWidth ? 1.0f : 0.0f;
        radials->blocksRaycasts = false;
    }
    Engine::Image* rank = ChildPart<Engine::Image>(*gameObject, "Panel/Rank").Get();
    if (rank != nullptr) {
        const Kelm::OnlinePlayer* online = OnlineOf(*p);
        rank->SetEnabled(p->IsRemote);
        // A remote rider whose online data is absent gets the badge of rank 1.
        if (p->IsRemote)
            GameUI::UpdateRankBadge(*rank, online ? online->Rank() : 1, 128);
    }
    const std::string id = p->rider->id;
    // The lambda captures the local id by reference, so it must not be kept beyond this call.
    LeaderJerseys::Of(CurrentSession())
        .Apply(*gameObject, "Panel/", [&id](const Kelm::Rider& leader) { return leader.id == id; });
    // Stored before FitWidthToName, which reads it now and again on each drawn frame.
    extraWidth = extra;
    FitWidthToName();
    if (const RiderController* controller = p->riderController.Get())
        engine = controller->engine;
}

void UINametag::FitWidthToName() {
    Engine::RectTransform* own = rectTransform.Get();
    const Engine::Text* name = nametag.Get();
    // A name measuring 100 with the ring margin of 155 makes the tag 255 wide; without a text part
    // the margin alone remains.
    if (own != nullptr)
        own->sizeDelta.x = extraWidth + (name ? name->PreferredTextWidth() : 0.0f);
}

void UINametag::Update() {
    if (!Engine::Time::IsDrawnFrame())
        return;
    if (!lookedUp)
        LookUp();
    // The name may be measured before its font or size is set (a tag made before its layout
    // is applied): the width follows the name as it is drawn now, so the name never runs
    // under the flag or the ring. The measure is cached, so this is cheap each frame.
    FitWidthToName();
    // A tag is bound as its rider spawns, before the rider's controller has found its
    // engine: the ring takes the engine once there is one.
    if (!engine)
        if (const Player* p = player.Get())
            if (const RiderController* controller = p->riderController.Get())
                engine = controller->engine;
    if (Engine::Image* ring = radialTank.Get()) {
        if (const RiderEngine* physiology = engine.Get()) {
            // The fill is a fraction, so the tank is limited to 0 to 1 here, while the colour
            // comes from the engine itself.
            ring->fillAmount = Engine::Mathf::Clamp01(physiology->tank);
            ring->color = physiology->TankColor();
        }
    }
    if (Engine::Image* backdrop = image.Get())
        backdrop->color = BackdropColor();
    // The watched rider's tag is never faded.
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        group->SetEnabled(!ActivePlayer());
}

// Needs a camera, a player and a world; without any one of them the tag keeps its last alpha and
// scale.
void UINametag::UpdateGraphics() {
    if (!lookedUp)
        LookUp();
    CameraManager* cameras = cameraManager.Get();
    const Engine::Camera* camera = cameras ? cameras->activeCamera.Get() : nullptr;
    const Player* p = player.Get();
    World* w = world.Get();
    if (camera == nullptr || p == nullptr || w == nullptr)
        return;
    Engine::CanvasGroup* group = canvasGroup.Get();
    const bool active = ActivePlayer();
    // Once the places are used up, other tags are made transparent and skip the distance work. The
    // watched rider's tag passes this test but can still add to the count below.
    if (w->NametagsShowing >= World::NametagsShownMax && !active) {
        if (group != nullptr)
            group->alpha = 0;
        return;
    }
    // The component lookup is repeated only when the active camera changes; ScalarMult reads the
    // result.
    if (cameras->activeCamera != lastCamera) {
        lastCamera = cameras->activeCamera;
        cameraProperties = camera->gameObject->GetComponent<CameraProperties>();
    }
    const float d =
        Engine::Vector3::Distance(camera->transform->Position(), p->transform->Position());
    const float mult = ScalarMult();
    // Fades linearly with distance: with the default distance of 10 and a multiplier of 1, a rider
    // 4 away gets 0.6, and from 10 on the tag is invisible. A tag that should not show gets 0 at
    // any distance.
    const float alpha = ShouldShow() && mult > 0
                            ? 1.0f - Engine::Mathf::Clamp01(d / (maxCameraAlphaDistance * mult))
                            : 0.0f;
    if (group != nullptr)
        group->alpha = alpha;
    // Shrinks from 1 at the camera to a floor of 0.6. With the default distance of 8 and a
    // multiplier of 1, a rider 2 away gives 0.75, while one 4 away would give 0.5 and is held at
    // 0.6.
    const float scale =
        mult > 0
            ? std::clamp(1.0f - Engine::Mathf::Clamp01(d / (maxScalarDistance * mult)), 0.6f, 1.4f)
            : 0.6f;
    transform->SetLocalScale(Engine::Vector3(scale, scale, scale));
    // Faint tags take no place. With the defaults and a multiplier of 1, a tag counts while its
    // rider is nearer than 7.5.
    if (alpha > 0.25f)
        ++w->NametagsShowing;
}
