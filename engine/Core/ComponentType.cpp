/*
 * Looks up fields and message handlers by walking from a type's own tables through its base
 * pointers, so base entries are inherited without being copied. ComponentType::Of fills the tables
 * while it builds a description, then keeps the result in a static. The registry stores plain
 * pointers to descriptions under their names, which lets code holding only a name reach Create.
 */
#include "engine/Core/ComponentType.h"

#include <stdexcept>

#include "engine/Core/Component.h"
#include "engine/Core/Log.h"

namespace Engine {

ComponentType::ComponentType(std::string name, const ComponentType* base,
                             std::function<std::shared_ptr<Component>()> factory,
                             unsigned framePhases, const std::type_info* exact)
    : name(std::move(name)),
      base(base),
      factory(std::move(factory)),
      framePhases(framePhases),
      exact(exact) {}

// Type() is inherited by a class that lacks its own TAVRIN_COMPONENT, so this compares the dynamic
// class given by typeid. Such a class yields false here even though its Type() is this
// description.
bool ComponentType::IsExactTypeOf(const Component& component) const {
    return exact != nullptr && typeid(component) == *exact;
}

std::shared_ptr<Component> ComponentType::Create() const {
    // Of leaves the factory empty for a class that is abstract or has no default constructor.
    if (!factory) {
        throw std::logic_error("component type " + name + " cannot be created from data");
    }
    return factory();
}

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
    for (const ComponentType* t = this; t != nullptr; t = t->base) {
        for (const FieldInfo& field : t->fields) {
            if (field.name == fieldName)
                return &field;
        }
    }
    return nullptr;
}

std::vector<const FieldInfo*> ComponentType::AllFields() const {
    std::vector<const ComponentType*> chain;
    for (const ComponentType* t = this; t != nullptr; t = t->base)
        chain.push_back(t);
    std::vector<const FieldInfo*> all;
    // The chain was gathered from derived to base, so it is walked backwards. A name declared in
    // both appears twice here, while FindField returns the derived entry.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const FieldInfo& field : (*it)->fields)
            all.push_back(&field);
    }
    return all;
}

const MessageHandler* ComponentType::FindMessage(std::string_view messageName) const {
    for (const ComponentType* t = this; t != nullptr; t = t->base) {
        auto it = t->messages.find(std::string(messageName));
        if (it != t->messages.end())
            return &it->second;
    }
    return nullptr;
}

void ComponentType::AddField(FieldInfo field) {
    // Growing the vector can move its elements, so pointers from FindField and AllFields hold only
    // until the next field is added.
    fields.push_back(std::move(field));
}

void ComponentType::AddMessage(std::string messageName, MessageHandler handler) {
    // Assignment replaces an earlier handler of the same name in this type; a base's handler stays
    // in the base's own table.
    messages[std::move(messageName)] = std::move(handler);
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Register(const ComponentType& type) {
    auto [it, inserted] = types.emplace(type.Name(), &type);
    // Registering the same description twice is harmless. With two different ones the first keeps
    // the name.
    if (!inserted && it->second != &type) {
        Log::Error("Two component types are registered as {}", type.Name());
    }
}

const ComponentType* ComponentRegistry::Find(std::string_view typeName) const {
    auto it = types.find(typeName);
    return it == types.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::All() const {
    std::vector<const ComponentType*> all;
    for (const auto& [name, type] : types)
        all.push_back(type);
    return all;
}

}  // namespace Engine
