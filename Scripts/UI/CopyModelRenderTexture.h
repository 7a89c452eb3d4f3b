#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Mirrors another raw image's texture (a preview's) into the raw image on its object.
class CopyModelRenderTexture : public Engine::Component {
    TAVRIN_COMPONENT(CopyModelRenderTexture, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<CopyModelRenderTexture>& t);

    Engine::Handle<Engine::RawImage> rawImage;
    Engine::Handle<Engine::RawImage> targetRawImage;

protected:
    void Awake() override { rawImage = GetComponent<Engine::RawImage>(); }
    void Update() override;
};
