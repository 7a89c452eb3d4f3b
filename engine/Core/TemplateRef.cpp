/*
 * Copies the named template through the current runtime's scene manager; an empty name is logged
 * and gives an empty handle.
 */
#include "engine/Core/TemplateRef.h"

#include "engine/Core/Log.h"
#include "engine/Core/Runtime.h"
#include "engine/Core/SceneManager.h"

namespace Engine {

Handle<GameObject> TemplateRef::Instantiate(Transform* parent) const {
    if (name.empty()) {
        Log::Error("Instantiate: no template set");
        return {};
    }
    return Runtime::Current().Scenes().Instantiate(name, parent);
}

}  // namespace Engine
