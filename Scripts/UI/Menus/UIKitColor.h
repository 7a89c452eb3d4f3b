#pragma once

#include <string>
#include <vector>

#include "Scripts/Content/Kit.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class BikeColor;
class GameUI;
class ModelRenderTexture;
class Player;
class UIList;

// The bike colours of the kit being edited, the menu "KitColors": one row per colour property
// of the preview rider's bike, a swatch to change it and a button to put it back. A colour at
// the bike's default is not stored in the kit.
class UIKitColor : public Engine::Component {
    TAVRIN_COMPONENT(UIKitColor, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIKitColor>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIKitColor& screen);

    static constexpr const char* ListPath = "Panel/Fields";
    static constexpr const char* RiderImagePath = "Panel/RiderImage";
    // The preview rider's bike, whose paintable parts the rows list.
    static constexpr const char* PreviewBikePath = "Character/BikeContainer/Bike/Bike";

    // One paintable part of a bike: the kit property it is stored under, its label and the
    // colour it has when the kit stores none.
    struct ColorProperty {
        std::string propertyId;
        std::string propertyLabel;
        Engine::Color defaultColor;
    };

    Kelm::Kit* kit = nullptr;
    Engine::Handle<Player> studioPlayer;
    Engine::Handle<ModelRenderTexture> mrt;
    Engine::Handle<UIList> uiList;
    // The parts of the previewed bike that take a colour.
    std::vector<ColorProperty> properties;

    void OnShowMenuKitColors();
    const BikeColor* PreviewBike() const;
    void DrawFields();
    // Stores the colour in the kit, or removes the property when it is the default.
    void OnColorChanged(const Engine::Color& colour, const ColorProperty& property);
    void ResetAllColors();
    void BackTap();

    // Six upper-case hex digits RRGGBB.
    static std::string Hex(const Engine::Color& colour);

private:
    void Changed();
};
