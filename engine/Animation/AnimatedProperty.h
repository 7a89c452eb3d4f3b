#pragma once

#include <string>
#include <string_view>

namespace Engine {

class Component;
class ComponentType;
class GameObject;
struct FieldInfo;

// The float one curve of a clip drives on its object: a part of the local transform
// ("localPosition.x", "localEulerAngles.y", "localScale.z") or a float field of a component
// ("Camera.fieldOfView": the type's name, a dot and the field's name).
struct AnimatedProperty {
    enum class Kind { LocalPosition, LocalEulerAngles, LocalScale, Field };

    Kind kind = Kind::LocalPosition;
    int axis = 0;  // 0, 1, 2 for x, y, z of the transform kinds
    const ComponentType* type = nullptr;
    const FieldInfo* field = nullptr;
    std::string text;  // as written

    // Throws std::invalid_argument for anything else, naming what is wrong: an unknown part
    // of the transform, a type that is not registered, a field that is not a float.
    static AnimatedProperty Parse(std::string_view property);

    bool IsTransform() const { return kind != Kind::Field; }
    // The component of the property's type on an object, or nullptr (transform kinds too).
    Component* FindComponent(const GameObject& object) const;
};

}  // namespace Engine
