#pragma once

#include <vector>

#include "engine/UI/PointerEventData.h"

namespace Engine {

class Runtime;

// Finds the graphics under a screen point, topmost first: canvases by sorting order (equal
// orders in creation order, later on top), inside a canvas in draw order (later siblings and
// children on top of their parents). Only active, enabled graphics with raycastTarget whose
// canvas groups block raycasts, and that no mask clips, are hit.
class UIRaycaster {
public:
    static std::vector<RaycastResult> RaycastAll(const Runtime& runtime,
                                                 const Vector2& screenPosition);
};

}  // namespace Engine
