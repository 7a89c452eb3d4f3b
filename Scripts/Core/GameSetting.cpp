/*
 * Builds the table of settings rows once and carries changed values to the systems that use them.
 * A row made with Published passes its new value to Publish under its own id, and Publish calls
 * that id's subscribers in the order they subscribed. Subscribing needs only the id text, not the
 * table, so it can happen during static initialisation before any row exists. Values travel as
 * SettingValue, and SettingAs converts them where they are used.
 */
#include "Scripts/Core/GameSetting.h"

#include <cmath>
#include <map>

#include "engine/Engine.h"

namespace {

// The map is a local static, built on first use, so that static initialisers in other source files
// can subscribe whatever order they run in. No lock guards it: subscribing and publishing must not
// overlap between threads.
std::map<std::string, std::vector<GameSetting::Subscriber>, std::less<>>& Subscribers() {
    static std::map<std::string, std::vector<GameSetting::Subscriber>, std::less<>> subscribers;
    return subscribers;
}

// A row's own action: hand the value to whoever subscribed to the row.
std::function<void(const SettingValue&)> Published(const std::string& id) {
    // The id is captured by copy, because the row it came from is moved into the list afterwards.
    // The source is fixed as Player, so a value read from the profile has to go through Publish
    // directly.
    return [id](const SettingValue& value) {
        GameSetting::Publish(id, value, GameSetting::Source::Player);
    };
}

// The literal passed as value picks the variant's type: 0 is stored as an int, 0.5f as a float and
// false as a bool. Range, options and callbacks keep their defaults, so sliders run from 0 to 1
// unless the caller changes that.
GameSetting MakeRow(std::string id, std::string label, std::string description,
                    GameSettingType type, GameSettingCategory category, SettingValue value) {
    GameSetting row;
    row.id = std::move(id);
    row.label = std::move(label);
    row.description = std::move(description);
    row.type = type;
    row.category = category;
    row.defaultValue = value;
    return row;
}

std::vector<GameSetting> BuildSettings() {
    using T = GameSettingType;
    using C = GameSettingCategory;
    std::vector<GameSetting> rows;
    auto add = [&rows](GameSetting row) { rows.push_back(std::move(row)); };
    GameSetting units =
        MakeRow("units", "Units", "Unit of the metrics displayed by the in-game dashboard",
                T::Dropdown, C::Gameplay, 0);
    units.options = {"Metric", "Imperial"};
    // Published has to read the id before the row is moved on the next line.
    units.OnValueChanged = Published(units.id);
    add(std::move(units));
    GameSetting smoothing =
        MakeRow("power_smoothing", "Power Smoothing",
                "Controls the smoothing applied to your power reading that shows on the screen",
                T::Dropdown, C::Gameplay, 1);
    // The default is an index into this list, so 1 means "3 second average"; reordering the
    // options would change what stored indexes mean.
    smoothing.options = {"None", "3 second average"};
    smoothing.OnValueChanged = Published(smoothing.id);
    add(std::move(smoothing));
    // This row, like downhill_intensity and nametag_distance, has no OnValueChanged; calling an
    // empty std::function throws, so callers must test it first.
    add(MakeRow(
        "trainer_difficulty", "Uphill Difficulty",
        "Controls the intensity of your trainer's resistance when experiencing uphills in-game",
        T::Slider, C::Gameplay, 0.5f));
    add(MakeRow("downhill_intensity", "Downhill Intensity",
                "Controls the intensity of your trainer's resistance when experiencing downhills "
                "in-game",
                T::Slider, C::Gameplay, 0.5f));
    GameSetting pan = MakeRow("pan_sensitivity", "Pan Sensitivity", "Sensitivity of the camera pan",
                              T::Slider, C::Controls, 0.5f);
    pan.OnValueChanged = Published(pan.id);
    add(std::move(pan));
    GameSetting zoom = MakeRow("zoom_sensitivity", "Zoom Sensitivity",
                               "Sensitivity of the camera zoom", T::Slider, C::Controls, 0.5f);
    zoom.OnValueChanged = Published(zoom.id);
    add(std::move(zoom));
    GameSetting quality =
        MakeRow("quality", "Quality level",
                "Controls the level of graphics quality which includes textures, detail "
                "density, shadows and more",
                T::Dropdown, C::Graphics, 1);
    // The names are asked for at each call, so the table can be built before a runtime exists.
    // Until then the list is empty and InRange refuses every index, even the default 1.
    quality.GetOptions = [] {
        return Engine::Runtime::HasCurrent() ? Engine::Runtime::Current().Quality().names
                                             : std::vector<std::string>{};
    };
    quality.OnValueChanged = Published(quality.id);
    add(std::move(quality));
    GameSetting far = MakeRow("far", "Render distance", "Controls how far the camera renders",
                              T::Slider, C::Graphics, 0.8f);
    far.OnValueChanged = Published(far.id);
    add(std::move(far));
    GameSetting chat = MakeRow("chat_size", "Chat size", "Controls the size of the in-game chat",
                               T::Slider, C::Graphics, 0.3f);
    chat.OnValueChanged = Published(chat.id);
    add(std::move(chat));
    add(MakeRow(
        "nametag_distance", "Nametag Fade Distance",
        "Affects how far nametags above riders can remain visible before fading out of view",
        T::Slider, C::Graphics, 0.5f));
    GameSetting blur =
        MakeRow("motion_blur", "Motion Blur", "Toggle motion blur effects on the camera", T::Toggle,
                C::Graphics, false);
    blur.OnValueChanged = Published(blur.id);
    add(std::move(blur));
    GameSetting trees =
        MakeRow("tree_gpu_instancing", "Tree Instancing",
                "Makes trees faster to draw. If they\u2019re blinking or disappearing, try "
                "turning this off.",
                T::Toggle, C::Graphics, true);
    trees.OnValueChanged = Published(trees.id);
    add(std::move(trees));
    GameSetting tags =
        MakeRow("show_nametags", "Show Nametags",
                "Toggles the visibility of name tags above riders but does not affect the "
                "active player",
                T::Toggle, C::Graphics, true);
    tags.OnValueChanged = Published(tags.id);
    add(std::move(tags));
    GameSetting volume = MakeRow("volume", "Volume", "Master volume for all sounds and music",
                                 T::Slider, C::Sound, 1.0f);
    volume.OnValueChanged = Published(volume.id);
    add(std::move(volume));
    GameSetting music =
        MakeRow("music_volume", "Music volume", "Volume for music including title tracks",
                T::Slider, C::Sound, 0.5f);
    music.OnValueChanged = Published(music.id);
    add(std::move(music));
    return rows;
}

}  // namespace

std::vector<std::string> GameSetting::Options() const {
    return GetOptions ? GetOptions() : options;
}

bool GameSetting::InRange(const SettingValue& value) const {
    switch (type) {
        case GameSettingType::Slider: {
            // Whichever type is held gets converted, so an int 1 or a true passes as 1.0 on a
            // slider from 0 to 1.
            const float v = SettingAs<float>(value);
            return std::isfinite(v) && v >= minimumValue && v <= maximumValue;
        }
        case GameSettingType::Dropdown: {
            // A float loses its fraction here: 1.9f is checked as index 1.
            const int index = SettingAs<int>(value);
            return index >= 0 && static_cast<std::size_t>(index) < Options().size();
        }
        case GameSettingType::Toggle:
            return true;
    }
    // Reached only when type holds a number outside the enumeration.
    return false;
}

void GameSetting::Subscribe(const std::string& id, Subscriber subscriber) {
    Subscribers()[id].push_back(std::move(subscriber));
}

void GameSetting::Publish(const std::string& id, const SettingValue& value, Source source) {
    // Uses find because operator[] would add an empty list for an id without subscribers.
    const auto found = Subscribers().find(id);
    if (found == Subscribers().end())
        return;
    // A subscriber must not subscribe to the same id while it is being called: the vector could
    // reallocate under this loop.
    for (const Subscriber& subscriber : found->second)
        subscriber(value, source);
}

namespace {
// The engine's quality level lies below every game library.
[[maybe_unused]] const bool qualityFollows = [] {
    // Runs while this file's statics are initialised; the constant exists only to trigger this
    // call.
    GameSetting::Subscribe("quality", [](const SettingValue& v, GameSetting::Source) {
        if (Engine::Runtime::HasCurrent())
            Engine::Runtime::Current().Quality().level = SettingAs<int>(v);
    });
    return true;
}();
}  // namespace

const std::vector<GameSetting>& GameSetting::AllSettings() {
    // The rows are built on the first call and stay constant, so pointers from GetSettingByID
    // remain valid until static objects are destroyed at exit.
    static const std::vector<GameSetting> rows = BuildSettings();
    return rows;
}

const GameSetting* GameSetting::GetSettingByID(const std::string& id) {
    for (const GameSetting& row : AllSettings()) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

std::string GameSetting::CategoryName(GameSettingCategory category) {
    switch (category) {
        case GameSettingCategory::Gameplay:
            return "Gameplay";
        case GameSettingCategory::Controls:
            return "Controls";
        case GameSettingCategory::Graphics:
            return "Graphics";
        case GameSettingCategory::Sound:
            return "Sound";
    }
    return "Unknown";
}
