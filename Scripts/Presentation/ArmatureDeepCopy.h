#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/Render/Renderer.h"

// Makes a copied skeleton (a garment's, a level of detail's) follow another bone by bone: bones
// are paired by name level by level from the two roots, each with the offset its
// BoneLinkOffset gives. It follows only while its renderer is drawn, and writes a bone only
// when it moved.
class ArmatureDeepCopy : public Engine::Component {
    TAVRIN_COMPONENT(ArmatureDeepCopy, Engine::Component)
public:
    struct ArmaturePair {
        Engine::Handle<Engine::GameObject> source, target;
        Engine::Vector3 positionOffset;
        Engine::Quaternion rotationOffset = Engine::Quaternion::identity;
    };

    static void Reflect(Engine::TypeBuilder<ArmatureDeepCopy>& t);

    Engine::Handle<Engine::GameObject> sourceTransform;
    Engine::Handle<Engine::Renderer> renderer;
    Engine::Handle<Engine::GameObject> targetTransform;
    std::vector<ArmaturePair> boneLinks;

    void DeepCopy();
    void SyncLinks();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Map(Engine::Transform& source, Engine::Transform& target);
};
