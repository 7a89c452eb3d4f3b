/*
 * Stores an object's layer and tells its runtime only when the number differs.
 */
#include "engine/Core/ObjectLayer.h"

#include "engine/Core/Runtime.h"

namespace Engine {

ObjectLayer& ObjectLayer::operator=(int layer) {
    if (layer != value) {
        value = layer;
        runtime->NoteLayerChanged();
    }
    return *this;
}

}  // namespace Engine
