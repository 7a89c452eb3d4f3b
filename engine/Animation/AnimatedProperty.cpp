/*
 * Turns the text of an animated property into something a clip can apply without parsing it again.
 * The owner part is tried as one of three transform names first and as a registered component type
 * after that, so the transform names win over a component of the same name. The result holds
 * pointers to the type and field, and the component itself is looked up later for a given object.
 */
#include "engine/Animation/AnimatedProperty.h"

#include <stdexcept>

#include "engine/Core/ComponentType.h"
#include "engine/Core/GameObject.h"

namespace Engine {

AnimatedProperty AnimatedProperty::Parse(std::string_view property) {
    AnimatedProperty parsed;
    parsed.text = std::string(property);
    // The last dot splits the text, so an owner may hold dots itself: "A.B.c" gives the owner
    // "A.B" and the member "c".
    const std::size_t dot = property.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == property.size())
        throw std::invalid_argument("\"" + parsed.text + "\" is not owner.property");
    const std::string_view owner = property.substr(0, dot);
    const std::string_view member = property.substr(dot + 1);
    const auto transformKind = [&](Kind kind) {
        if (member.size() != 1 || member[0] < 'x' || member[0] > 'z')
            throw std::invalid_argument("\"" + parsed.text + "\": the part is x, y or z");
        parsed.kind = kind;
        // The letters are consecutive, so x, y and z become 0, 1 and 2, the index used on the
        // vector.
        parsed.axis = member[0] - 'x';
        return parsed;
    };
    if (owner == "localPosition")
        return transformKind(Kind::LocalPosition);
    if (owner == "localEulerAngles")
        return transformKind(Kind::LocalEulerAngles);
    if (owner == "localScale")
        return transformKind(Kind::LocalScale);
    const ComponentType* type = ComponentRegistry::Instance().Find(owner);
    if (type == nullptr)
        throw std::invalid_argument("\"" + parsed.text + "\": no component type " +
                                    std::string(owner));
    const FieldInfo* field = type->FindField(member);
    // A field without float access is refused here, so users of a parsed Field property can call
    // floatAccess without testing it.
    if (field == nullptr || !field->floatAccess)
        throw std::invalid_argument("\"" + parsed.text + "\": not a float field of " +
                                    std::string(owner));
    parsed.kind = Kind::Field;
    parsed.type = type;
    parsed.field = field;
    return parsed;
}

Component* AnimatedProperty::FindComponent(const GameObject& object) const {
    // Transform kinds leave the type null, since Parse returns before it is set.
    if (type == nullptr)
        return nullptr;
    return object.GetComponent(*type).Get();
}

}  // namespace Engine
