// The player's settings that the world keeps: each follows its row of the settings.
#include "Scripts/Core/GameSetting.h"
#include "Scripts/Routes/TerrainInstancingDisabler.h"
#include "Scripts/World/World.h"

namespace {

using Source = GameSetting::Source;

template <typename F>
void OnWorld(const char* id, F apply) {
    // The world is looked up at each change instead of being captured, so the subscription
    // outlives any one world. A change that comes while there is no world is dropped.
    GameSetting::Subscribe(id, [apply](const SettingValue& value, Source source) {
        if (World* world = World::Instance())
            apply(*world, value, source);
    });
}

// The value itself is not needed: initialising it runs the lambda, which makes all the
// subscriptions without anyone having to call it.
[[maybe_unused]] const bool worldFollowsSettings = [] {
    OnWorld("units", [](World& w, const SettingValue& v, Source) {
        // The number is cast without a range check, so the setting's values have to match the
        // enumerators of Unit. The same holds for PowerSmoothing below.
        w.UnitMode = static_cast<Unit>(SettingAs<int>(v));
    });
    OnWorld("power_smoothing", [](World& w, const SettingValue& v, Source) {
        w.PowerSmoothingMode = static_cast<PowerSmoothing>(SettingAs<int>(v));
    });
    OnWorld("pan_sensitivity", [](World& w, const SettingValue& v, Source) {
        w.CameraPanSensitivity = SettingAs<float>(v);
    });
    OnWorld("zoom_sensitivity", [](World& w, const SettingValue& v, Source) {
        w.CameraZoomSensitivity = SettingAs<float>(v);
    });
    OnWorld("chat_size",
            [](World& w, const SettingValue& v, Source) { w.ChatSize = SettingAs<float>(v); });
    OnWorld("motion_blur", [](World& w, const SettingValue& v, Source) {
        w.MotionBlurEnabled = SettingAs<bool>(v);
    });
    OnWorld("tree_gpu_instancing", [](World& w, const SettingValue& v, Source source) {
        w.TreeGPUInstancing = SettingAs<bool>(v);
        // Read from the profile, the terrain takes it up at its next load.
        if (source == Source::Player)
            TerrainInstancingDisabler::UpdateInstances();
    });
    return true;
}();

}  // namespace
