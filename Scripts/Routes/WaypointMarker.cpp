/*
 * Exposes the pin's type as a data field and shows its number in a child text; without that child
 * or its text component, SetNumber does nothing.
 */
#include "Scripts/Routes/WaypointMarker.h"

#include <string>

#include "engine/UI/Text.h"

void WaypointMarker::Reflect(Engine::TypeBuilder<WaypointMarker>& t) {
    t.Field("type", &WaypointMarker::type);
}

void WaypointMarker::SetNumber(int n) {
    if (Engine::Transform* child = transform->Find("Number")) {
        if (auto text = child->gameObject->GetComponent<Engine::Text>())
            text->text = std::to_string(n);
    }
}

TAVRIN_REGISTER_COMPONENT(WaypointMarker);
