/*
 * Copies the target's texture every frame, so a texture swapped there follows here; if either
 * image is missing, nothing changes.
 */
#include "Scripts/UI/CopyModelRenderTexture.h"

#include "engine/Core/HandleCodec.h"

void CopyModelRenderTexture::Reflect(Engine::TypeBuilder<CopyModelRenderTexture>& t) {
    t.Field("targetRawImage", &CopyModelRenderTexture::targetRawImage);
}

void CopyModelRenderTexture::Update() {
    if (targetRawImage && rawImage)
        rawImage->texture = targetRawImage->texture;
}

TAVRIN_REGISTER_COMPONENT(CopyModelRenderTexture);
