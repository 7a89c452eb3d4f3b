/*
 * Collects the enabled cameras not queued for destruction, with their masks and kept views, into a
 * fixed array that spills into a vector past eight.
 */
#include "engine/Render/CameraSight.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"

namespace Engine {

CameraSight::CameraSight() {
    std::size_t count = 0;
    for (Component* tracked : Runtime::Current().Tracked(Camera::StaticType())) {
        const auto* camera = static_cast<const Camera*>(tracked);
        if (!camera->IsActiveAndEnabled() || camera->gameObject->DestroyQueued())
            continue;
        const Eye eye{camera, camera->cullingMask, &camera->KeptView()};
        if (count < Few) {
            few[count] = eye;
        } else {
            // The ninth camera copies the first eight over, so the span covers one unbroken list.
            if (many.empty())
                many.assign(few.begin(), few.end());
            many.push_back(eye);
        }
        ++count;
    }
    eyes = many.empty() ? std::span<const Eye>(few.data(), count) : std::span<const Eye>(many);
}

}  // namespace Engine
