/*
 * Animates a texture by moving its offset a little per frame: Start gives the renderer a private
 * first material, and Update advances two float properties of it, with the running offset kept in
 * the material itself.
 */
#include "Scripts/Routes/ScrollUV.h"

#include <cmath>

#include "engine/Render/Material.h"
#include "engine/Render/Renderer.h"

void ScrollUV::Reflect(Engine::TypeBuilder<ScrollUV>& t) {
    t.Field("scrollSpeed_X", &ScrollUV::scrollSpeed_X)
        .Field("scrollSpeed_Y", &ScrollUV::scrollSpeed_Y);
}

void ScrollUV::Start() {
    rend = GetComponent<Engine::Renderer>();
    // Its own copy, so other objects sharing the material do not scroll with it.
    if (Engine::Renderer* own = rend.Get(); own != nullptr && !own->materials.empty())
        own->materials.front() = own->materials.front()->Clone();
}

void ScrollUV::Update() {
    Engine::Renderer* own = rend.Get();
    if (own == nullptr || own->materials.empty())
        return;
    Engine::Material& material = *own->materials.front();
    const float dt = Engine::Time::DeltaTime();
    // fmod keeps the sign: 0.9 + 0.5 * 0.4 = 1.1 is stored as 0.1, and a negative speed runs from
    // 0 towards -1.
    material.SetFloat(OffsetX, std::fmod(material.GetFloat(OffsetX) + scrollSpeed_X * dt, 1.0f));
    material.SetFloat(OffsetY, std::fmod(material.GetFloat(OffsetY) + scrollSpeed_Y * dt, 1.0f));
}

TAVRIN_REGISTER_COMPONENT(ScrollUV);
