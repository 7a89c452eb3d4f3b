/*
 * Exposes the surface width to reflection and registers the component.
 */
#include "engine/Roads/RoadPiece.h"

namespace Engine {

void RoadPiece::Reflect(TypeBuilder<RoadPiece>& t) {
    t.Field("width", &RoadPiece::width);
}

TAVRIN_REGISTER_COMPONENT(RoadPiece);

}  // namespace Engine
