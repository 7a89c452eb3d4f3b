#pragma once

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Render/Material.h"

// A road-side barrier of a race's start or finish: at start its child "Barrier" takes one of
// the barrier's materials by the index the world gave it. The event-name material is tinted
// with the race's general-classification colour and shows the race's name on the child "Label".
class RoadSideBarrier : public Engine::Component {
    TAVRIN_COMPONENT(RoadSideBarrier, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RoadSideBarrier>& t);
    static constexpr const char* EventNameMaterial = "RBA EventName";

    int barrierIndex = 0;
    std::vector<std::shared_ptr<Engine::Material>> materials;

protected:
    void Start() override;
};
