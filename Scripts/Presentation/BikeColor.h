#pragma once

#include <map>
#include <string>
#include <vector>

#include "Scripts/Presentation/BikeColorRenderer.h"
#include "engine/Engine.h"

// Paints a bike in its kit's colours: each paintable part answers to one colour property id,
// and a kit's colour properties (id to hex colour) repaint all of them at once.
class BikeColor : public Engine::Component {
    TAVRIN_COMPONENT(BikeColor, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<BikeColor>& t);

    std::vector<BikeColorRenderer> bikeColorRenderers;
    bool initialized = false;

    // `properties` maps a colour property id to a hex colour without "#"; with
    // `resetMaterials` every part first goes back to its authored colour.
    void SetColors(const std::map<std::string, std::string>& properties, bool resetMaterials);
    // A text that is no hex colour paints fully transparent black.
    void SetColor(const std::string& colorHex, const std::string& propertyId);
    void SetColor(const Engine::Color& color, const std::string& propertyId);
    // Hands every part a fresh copy of its working material and tells the copies.
    void UpdateMaterials();
    void ResetMaterials();
    // The colour of the first part with that id, working or authored; (0, 0, 0, 0) for none.
    Engine::Color GetColor(const std::string& propertyId) const;
    Engine::Color GetDefaultColor(const std::string& propertyId) const;
    // The first part of each colour property, in list order: a bike lists one part on each
    // of its levels of detail, but a colour is chosen once for all of them.
    std::vector<const BikeColorRenderer*> Properties() const;

protected:
    void Awake() override;

private:
    void Initialize();
};
