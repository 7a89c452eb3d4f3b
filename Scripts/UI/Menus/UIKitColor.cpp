/*
 * Lets the rider recolour the parts of the previewed bike and keeps just the departures from the
 * bike's defaults in the kit. UIKitPicker fills in the kit, the preview rider and the render
 * texture before it shows this menu; showing it collects the parts into properties and draws one
 * row for each. A changed swatch goes through OnColorChanged into the kit, and Changed then tells
 * the preview rider. Resetting removes the same properties from the kit and draws the rows again.
 */
#include "Scripts/UI/Menus/UIKitColor.h"

#include "Scripts/Presentation/BikeColor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIColorSquare.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/Player.h"
#include "engine/UI/UI.h"

void UIKitColor::Reflect(Engine::TypeBuilder<UIKitColor>& t) {
    t.Field("uiList", &UIKitColor::uiList)
        .Message("OnShowMenuKitColors", &UIKitColor::OnShowMenuKitColors)
        .Message("ResetAllColors", &UIKitColor::ResetAllColors)
        .Message("BackTap", &UIKitColor::BackTap);
}

std::vector<ScreenPath> UIKitColor::RequiredPaths(const UIKitColor&) {
    return {Requires<UIList>(ListPath), Requires<Engine::RawImage>(RiderImagePath),
            Requires<Engine::Button>("Panel/ButtonResetAll"),
            Requires<Engine::Button>("Panel/ButtonBack")};
}

std::string UIKitColor::Hex(const Engine::Color& colour) {
    return Engine::ToHtmlStringRGB(colour);
}

// The parts are collected anew on each showing, because another bike may have been equipped since
// and brings its own parts and defaults. With no bike the properties stay empty and the list is
// built without rows.
void UIKitColor::OnShowMenuKitColors() {
    if (auto* image = gameObject->transform.Find(RiderImagePath)) {
        auto* shown = image->gameObject->GetComponent<Engine::RawImage>().Get();
        const ModelRenderTexture* preview = mrt.Get();
        auto* source = preview != nullptr
                           ? preview->gameObject->GetComponent<Engine::RawImage>().Get()
                           : nullptr;
        if (shown != nullptr && source != nullptr)
            shown->texture = source->texture;
    }
    properties.clear();
    if (const BikeColor* bike = PreviewBike())
        for (const BikeColorRenderer* part : bike->Properties())
            properties.push_back(
                {part->propertyId, part->propertyLabel, bike->GetDefaultColor(part->propertyId)});
    DrawFields();
}

// Null when the rider, the bike under it or its BikeColor is absent, so callers must test the
// result.
const BikeColor* UIKitColor::PreviewBike() const {
    const Player* rider = studioPlayer.Get();
    if (rider == nullptr)
        return nullptr;
    const Engine::Transform* bike = rider->gameObject->transform.Find(PreviewBikePath);
    return bike != nullptr ? bike->gameObject->GetComponent<BikeColor>().Get() : nullptr;
}

void UIKitColor::DrawFields() {
    UIList* list = uiList.Get();
    if (list == nullptr)
        return;
    // The row callbacks can run after this screen is gone, so they hold a handle and look the
    // screen up on each call instead of keeping a raw pointer.
    const Engine::Handle<UIKitColor> self = SelfAs<UIKitColor>();
    list->Build<ColorProperty>(
        properties,
        [](const ColorProperty&) {
            if (GameUI* global = GameUI::Instance())
                global->Click();
        },
        [self](const ColorProperty& property, Engine::GameObject& row, int) {
            UIKitColor* screen = self.Get();
            if (screen == nullptr)
                return;
            TableRows::SetTextAt(row, "Name", property.propertyLabel);
            auto* square = TableRows::ComponentAt<UIColorSquare>(row, "ColorSquare");
            if (square == nullptr)
                return;
            // The default stands unless the kit holds a colour that parses. The kit keeps bare
            // digits, so a stored "FF0000" is parsed as "#FF0000"; an unreadable value falls back
            // to the default.
            Engine::Color shown = property.defaultColor;
            if (screen->kit != nullptr) {
                const std::string stored = screen->kit->GetProp(property.propertyId);
                Engine::Color parsed;
                if (!stored.empty() && Engine::TryParseHtmlString("#" + stored, parsed))
                    shown = parsed;
            }
            square->SetColor(shown);
            // The property is captured by value, since the properties vector is cleared and
            // refilled on the next showing.
            square->onColorChanged = [self, property](const Engine::Color& colour) {
                if (UIKitColor* owner = self.Get())
                    owner->OnColorChanged(colour, property);
            };
        });
}

// Colours are compared as hex text, the form the kit stores, so tiny float differences don't count
// as a change. With a default of FF0000, picking pure red removes the property and picking 00FF00
// stores "00FF00".
void UIKitColor::OnColorChanged(const Engine::Color& colour, const ColorProperty& property) {
    if (kit == nullptr)
        return;
    const std::string hex = Hex(colour);
    if (hex == Hex(property.defaultColor))
        kit->RemoveProp(property.propertyId);
    else
        kit->SetProp(property.propertyId, hex);
    Changed();
}

// Call it after the kit has been written, so that a receiver reading the kit finds the new
// colours.
void UIKitColor::Changed() {
    if (Player* player = studioPlayer.Get())
        player->gameObject->SendMessage("OnKitCustomColorChanged");
}

void UIKitColor::ResetAllColors() {
    GameUI* global = GameUI::Instance();
    if (global == nullptr)
        return;
    global->Click();
    const Engine::Handle<UIKitColor> self = SelfAs<UIKitColor>();
    // Nothing is removed until the rider confirms. The kit is looked up again at that moment, as
    // the screen or its kit may have changed while the question was open.
    global->Confirm("Are you sure you want to reset all the customisations?", [self] {
        UIKitColor* screen = self.Get();
        if (screen == nullptr || screen->kit == nullptr)
            return;
        for (const ColorProperty& property : screen->properties)
            screen->kit->RemoveProp(property.propertyId);
        screen->Changed();
        screen->DrawFields();
    });
}

void UIKitColor::BackTap() {
    if (GameUI* global = GameUI::Instance())
        global->Click();
    if (GameUI* start = UIStart::Instance() ? UIStart::Instance()->UI() : nullptr)
        start->ShowMenu("KitPicker", true);
}

TAVRIN_REGISTER_COMPONENT(UIKitColor);
TAVRIN_SCREEN_CONTRACT(UIKitColor);
