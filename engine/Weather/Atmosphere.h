#pragma once

#include "engine/Core/KeptFind.h"
#include "engine/Render/RenderSettings.h"

namespace Engine {

// Writes the look of the sky and the weather into the scene's render settings: the sky
// controller's clear-sky colours, covered by the weather's overcast, lit by thunder, and the
// weather's fog. The sky calls it when it is updated, the weather after every frame's updates.
class Atmosphere {
public:
    // Into the scene's live render settings, when there are any; `scene` keeps the search
    // for them between calls.
    static void Apply(KeptFind<RenderSettings>& scene);
    static void Apply(RenderSettings& settings);
    // The scene's render settings; `host` gets them when the runtime has none.
    static RenderSettings& EnsureSettings(GameObject& host);
};

}  // namespace Engine
