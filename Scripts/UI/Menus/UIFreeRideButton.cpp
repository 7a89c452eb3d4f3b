/*
 * Shows the hub's latest free ride announcement on the button. Awake claims the single instance,
 * subscribes to the hub's event and draws once; each later event runs UpdateFromHub, which passes
 * the hub's stored fields to UpdateMeta. OnDestroy removes the listener again.
 */
#include "Scripts/UI/Menus/UIFreeRideButton.h"

#include "Scripts/Content/Map.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "engine/Core/Singleton.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"

void UIFreeRideButton::Awake() {
    // A second copy stops here, so it never sets a listener of its own.
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    if (GameServerClientUtility* hub = GameServerClientUtility::Instance())
        hub->SetEventListener("FreeRideMeta", [self = SelfAs<UIFreeRideButton>()] {
            if (UIFreeRideButton* button = self.Get())
                button->UpdateFromHub();
        });
    // An announcement may have arrived before the listener was set, so the stored one is drawn at
    // once.
    UpdateFromHub();
}

void UIFreeRideButton::OnDestroy() {
    // Only the instance that subscribed may unsubscribe; otherwise destroying a spare copy would
    // silence the live button.
    if (instance.Get() != this)
        return;
    if (GameServerClientUtility* hub = GameServerClientUtility::Instance())
        hub->SetEventListener("FreeRideMeta", nullptr);
}

void UIFreeRideButton::UpdateFromHub() {
    if (const GameServerClientUtility* hub = GameServerClientUtility::Instance())
        UpdateMeta(hub->FreeRide.mapId, hub->FreeRideUsers, hub->FreeRideFriends);
}

void UIFreeRideButton::UpdateMeta(const std::string& mapId, int users, int friends) {
    // The id is cut to 64 characters for the log only; the lookup below uses it whole.
    Engine::Log::Info("Map ID: {}", mapId.substr(0, 64));
    const Vendor* store = Vendor::Instance();
    // An empty id skips the lookup, and like an id the store doesn't know it shows as "-".
    const std::shared_ptr<Kelm::Map> map =
        store != nullptr && !mapId.empty() ? store->maps.Get(mapId) : nullptr;
    const Engine::GameObject& root = *gameObject;
    ScreenChildren::SetText(root, "Map", map ? map->name : "-");
    ScreenChildren::SetText(root, "Players", Engine::NumberFormat::Format(users, "N0"));
    ScreenChildren::SetText(root, "Friends", Engine::NumberFormat::Format(friends, "N0"));
    // The friends group is hidden at zero, although its text is still written.
    if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(root, "Friends"))
        GameUI::ToggleCanvasGroup(*group, friends > 0, 0.0f);
    // Without a map the picture stays as it was.
    if (!map)
        return;
    if (auto* image = ScreenChildren::Get<Engine::RawImage>(root, "Mask/Image"))
        if (auto texture = RaceScreens::MapTexture(*map))
            image->texture = texture;
}

TAVRIN_REGISTER_COMPONENT(UIFreeRideButton);
