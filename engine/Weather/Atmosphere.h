#pragma once

namespace Engine {

class GameObject;

// Writes the look of the sky and the weather into the scene's render settings: the sky
// controller's clear-sky colours, covered by the weather's overcast, lit by thunder, and the
// weather's fog. Both controllers call it after the frame's updates; it is idempotent.
class Atmosphere {
public:
    static void Apply();
    // Gives `host` render settings when the runtime has none, so the look has a home.
    static void EnsureSettings(GameObject& host);
};

}  // namespace Engine
