/*
 * Registers two marker components that add no fields of their own.
 */
#include "engine/Roads/RoadCrossing.h"

namespace Engine {

TAVRIN_REGISTER_COMPONENT(RoadCrossing);
TAVRIN_REGISTER_COMPONENT(RoadConnector);

}  // namespace Engine
