/*
 * Paints a bike's parts through three sets of material copies: an untouched one for the authored
 * colour, a working one that takes paint, and fresh clones of the working one that go into the
 * renderers. Initialize makes the first two once, and the painting and resetting methods call it
 * themselves, so they work before Awake has run. SetColor paints the working copies of one
 * property id, then UpdateMaterials refills the renderer slots and broadcasts the change. The
 * colour getters don't initialize anything, so until then they answer transparent black.
 */
#include "Scripts/Presentation/BikeColor.h"

#include <algorithm>

std::vector<const BikeColorRenderer*> BikeColor::Properties() const {
    // The pointers lead into bikeColorRenderers itself, so they hold only until that list is
    // resized or reassigned.
    std::vector<const BikeColorRenderer*> firsts;
    for (const BikeColorRenderer& part : bikeColorRenderers) {
        const bool listed = std::any_of(firsts.begin(), firsts.end(), [&](const auto* first) {
            return first->propertyId == part.propertyId;
        });
        if (!listed)
            firsts.push_back(&part);
    }
    return firsts;
}

TAVRIN_REGISTER_COMPONENT(BikeColor);

namespace {

constexpr Engine::Color None{0, 0, 0, 0};

std::shared_ptr<Engine::Material> MaterialAt(const Engine::Renderer& renderer, int index) {
    // The default index of -1 is caught here, before the cast would turn it into a huge unsigned
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= renderer.materials.size())
        return nullptr;
    return renderer.materials[static_cast<std::size_t>(index)];
}

}  // namespace

void BikeColor::Reflect(Engine::TypeBuilder<BikeColor>& t) {
    t.Field("bikeColorRenderers", &BikeColor::bikeColorRenderers);
}

void BikeColor::Awake() {
    Initialize();
}

void BikeColor::Initialize() {
    if (initialized)
        return;
    // Set before the loop, so a part without a material is warned about once and not tried again.
    initialized = true;
    for (BikeColorRenderer& part : bikeColorRenderers) {
        const Engine::Renderer* renderer = part.renderer.Get();
        const auto authored = renderer ? MaterialAt(*renderer, part.materialIndex) : nullptr;
        if (!authored) {
            Engine::Log::Warning("Bike {}: the paintable part \"{}\" has no material {}",
                                 gameObject->name, part.propertyId, part.materialIndex);
            continue;
        }
        part.tempMaterial = authored->Clone();
        // A clone of its own, so painting tempMaterial leaves the authored colour intact for
        // ResetMaterials and GetDefaultColor.
        part.startMaterial = part.tempMaterial->Clone();
    }
}

void BikeColor::SetColors(const std::map<std::string, std::string>& properties,
                          bool resetMaterials) {
    // Resetting comes first, so ids missing from the map end at their authored colour while listed
    // ones are painted over it.
    if (resetMaterials)
        ResetMaterials();
    for (const auto& [id, hex] : properties)
        SetColor(hex, id);
}

void BikeColor::SetColor(const std::string& colorHex, const std::string& propertyId) {
    Engine::Color color = None;
    if (!Engine::TryParseHtmlString("#" + colorHex, color))
        color = None;
    SetColor(color, propertyId);
}

void BikeColor::SetColor(const Engine::Color& color, const std::string& propertyId) {
    Initialize();
    for (BikeColorRenderer& part : bikeColorRenderers) {
        if (part.propertyId != propertyId || !part.tempMaterial)
            continue;
        part.tempMaterial->color = color;
        part.tempMaterial->SetColor("_EmissionColor", color);
    }
    UpdateMaterials();
}

void BikeColor::UpdateMaterials() {
    for (const BikeColorRenderer& part : bikeColorRenderers) {
        Engine::Renderer* renderer = part.renderer.Get();
        if (renderer == nullptr || !part.tempMaterial || !MaterialAt(*renderer, part.materialIndex))
            continue;
        // The slot gets a clone, so later changes to tempMaterial stay invisible until this method
        // runs again.
        renderer->materials[static_cast<std::size_t>(part.materialIndex)] =
            part.tempMaterial->Clone();
    }
    BroadcastMessage("UpdateCopyMaterials");
}

void BikeColor::ResetMaterials() {
    Initialize();
    for (const BikeColorRenderer& part : bikeColorRenderers) {
        if (part.startMaterial)
            SetColor(part.startMaterial->color, part.propertyId);
    }
}

Engine::Color BikeColor::GetColor(const std::string& propertyId) const {
    for (const BikeColorRenderer& part : bikeColorRenderers) {
        if (part.propertyId == propertyId)
            return part.tempMaterial ? part.tempMaterial->color : None;
    }
    return None;
}

Engine::Color BikeColor::GetDefaultColor(const std::string& propertyId) const {
    for (const BikeColorRenderer& part : bikeColorRenderers) {
        if (part.propertyId == propertyId)
            return part.startMaterial ? part.startMaterial->color : None;
    }
    return None;
}
