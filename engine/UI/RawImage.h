#pragma once

#include <memory>

#include "engine/Math/Rect.h"
#include "engine/Render/Texture2D.h"
#include "engine/UI/Graphic.h"

namespace Engine {

// A texture drawn over the object's rectangle (a painted kit, a downloaded picture). The
// texture is shared with whoever made it; uvRect is the part of it shown (0..1).
class RawImage : public Graphic {
    TAVRIN_COMPONENT(RawImage, Graphic)
public:
    static void Reflect(TypeBuilder<RawImage>& t);

    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace Engine
