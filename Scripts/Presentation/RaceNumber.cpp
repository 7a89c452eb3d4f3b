/*
 * Gives the panel its own material, puts the texture for the current number on it and switches the
 * panel on or off. Update compares the number and the visibility with what it last applied, so the
 * work is done only on a change. Each change is made on the first panel and then passed on through
 * CopyToSecondPanel.
 */
#include "Scripts/Presentation/RaceNumber.h"

#include <fmt/format.h>

#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CopyMaterials.h"

TAVRIN_REGISTER_COMPONENT(RaceNumber);

void RaceNumber::Reflect(Engine::TypeBuilder<RaceNumber>& t) {
    t.Field("raceNumber", &RaceNumber::raceNumber);
}

// Four is the least number of digits, not a limit: 12345 gives "RaceNumber12345".
std::string RaceNumber::TextureName(int number) {
    return fmt::format("RaceNumber{:04d}", number);
}

void RaceNumber::Start() {
    SetUp();
}

void RaceNumber::SetUp() {
    if (!renderer)
        renderer = GetComponent<Engine::Renderer>();
    Engine::Renderer* panel = renderer.Get();
    if (panel == nullptr)
        return;
    if (!mat && raceNumber > 0) {
        // The material is cloned because Update writes this rider's texture into it; writing to
        // the shared one would change whatever else uses it.
        const auto shared = panel->SharedMaterial();
        mat = shared ? shared->Clone() : std::make_shared<Engine::Material>("RaceNumber");
    }
    if (mat && panel->SharedMaterial() != mat) {
        if (panel->materials.empty())
            panel->materials.push_back(mat);
        else
            panel->materials.front() = mat;
    }
    if (!searchedSecondPanel) {
        // Set before the search, so the search is made once, whether or not it finds a panel.
        searchedSecondPanel = true;
        if (Engine::Transform* parent = transform->Parent()) {
            if (Engine::Transform* second = parent->Find("RaceNumberR"))
                copyMaterialsR = second->gameObject->GetComponent<CopyMaterials>();
        }
    }
}

void RaceNumber::CopyToSecondPanel() {
    if (CopyMaterials* second = copyMaterialsR.Get())
        second->UpdateCopyMaterials();
}

void RaceNumber::Update() {
    // Catches a number that is set after Start, when SetUp had no reason to make a material.
    if (raceNumber > 0 && !mat)
        SetUp();
    if (raceNumber > 0 && raceNumber != lastRaceNumber) {
        Vendor* store = Vendor::Instance();
        const auto texture =
            store ? store->GetAndPool<TextureAsset>(TextureName(raceNumber), "RaceNumbers", true)
                  : nullptr;
        if (texture && texture->texture && mat) {
            mat->mainTexture = texture->texture;
            CopyToSecondPanel();
            if (CopyMaterials* second = copyMaterialsR.Get()) {
                // Thirteen is pinned upside down, for luck.
                Engine::Transform& t = second->gameObject->transform;
                Engine::Vector3 size = t.LocalScale();
                // Taking the absolute value first makes the sign depend on the number alone, so
                // changing from 13 to another number turns the panel upright again.
                size.y = (raceNumber == 13 ? -1.0f : 1.0f) * std::abs(size.y);
                t.SetLocalScale(size);
            }
        }
        lastRaceNumber = raceNumber;
    }
    const bool show = mat && raceNumber > 0;
    // shownKnown forces the first pass through, since a hidden panel would otherwise equal the
    // initial shown and never be switched off.
    if (!shownKnown || show != shown) {
        shown = show;
        shownKnown = true;
        if (Engine::Renderer* panel = renderer.Get())
            panel->SetEnabled(show);
        CopyToSecondPanel();
    }
}
