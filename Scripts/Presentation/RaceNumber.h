#pragma once

#include <memory>

#include "engine/Engine.h"
#include "engine/Render/Material.h"
#include "engine/Render/Renderer.h"

class CopyMaterials;

// Shows the rider's race number on its back: the number's texture from the content pool on
// this panel, copied onto the second panel beside it ("RaceNumberR"), which shows 13 upside
// down. A number of 0 or less shows nothing.
class RaceNumber : public Engine::Component {
    TAVRIN_COMPONENT(RaceNumber, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RaceNumber>& t);

    Engine::Handle<Engine::Renderer> renderer;
    Engine::Handle<CopyMaterials> copyMaterialsR;
    int lastRaceNumber = -1;
    std::shared_ptr<Engine::Material> mat;
    int raceNumber = 0;

    // The texture's name for a number: "RaceNumber" and four digits ("RaceNumber0007").
    static std::string TextureName(int number);

protected:
    void Start() override;
    void Update() override;

private:
    void SetUp();
    void CopyToSecondPanel();
    bool searchedSecondPanel = false;
    bool shown = false;
    bool shownKnown = false;
};
