#include "engine/UI/RawImage.h"

#include "engine/UI/UICodecs.h"

namespace Engine {

void RawImage::Reflect(TypeBuilder<RawImage>& t) {
    t.Field("uvRect", &RawImage::uvRect);
}
TAVRIN_REGISTER_COMPONENT(RawImage);

}  // namespace Engine
