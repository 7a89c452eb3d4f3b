#pragma once

#include "engine/Engine.h"

// On a bone of a copied skeleton: how far it sits from the bone it follows, in the bone's own
// space. Data only.
class BoneLinkOffset : public Engine::Component {
    TAVRIN_COMPONENT(BoneLinkOffset, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<BoneLinkOffset>& t) {
        t.Field("localPosition", &BoneLinkOffset::localPosition)
            .Field("localRotation", &BoneLinkOffset::localRotation);
    }

    Engine::Vector3 localPosition;
    Engine::Quaternion localRotation = Engine::Quaternion::identity;
};
