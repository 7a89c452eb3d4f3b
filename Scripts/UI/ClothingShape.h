#pragma once

#include <memory>
#include <string_view>

#include "engine/Render/Texture2D.h"

// A garment picture cut to the outline of its garment for the interface's kit pictures: a
// jersey (jerseys, skinsuits) with its sleeves and collar, or a pair of shorts; outside the
// outline the picture is see-through. Other garments keep the whole square.
class ClothingShape {
public:
    static constexpr int Size = 64;

    // Whether pictures of a garment type ("Jerseys", ...) are cut to an outline.
    static bool HasOutline(std::string_view garmentType);
    // The picture, sampled to Size x Size and cut; nullptr for no picture.
    static std::shared_ptr<Engine::Texture2D> Cut(const Engine::Texture2D* picture,
                                                  std::string_view garmentType);
    // Whether the point (0..1 across, 0..1 up from the bottom) is inside the outline.
    static bool Inside(std::string_view garmentType, float x, float y);
};
