#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Core/FieldCodec.h"

namespace Engine {

class Component;

// One field of a component type that scene and template data may set.
struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, FieldContext&)> read;
    std::function<nlohmann::json(const Component&, FieldContext&)> write;
    // For a float field, the field itself (what animation clips drive); empty otherwise.
    std::function<float*(Component&)> floatAccess;
};

// One named message a component type answers. The argument is empty when the sender
// gave none; a handler that takes an argument of another type reports an error.
using MessageHandler = std::function<void(Component&, const std::any& argument)>;

// The run-time description of a component class: its name, how to make one, its field
// table and its message table. Tables of base classes are inherited; a derived class may
// answer a message of its base with its own handler.
class ComponentType {
public:
    // The per-frame calls a class may override, as bits of FramePhases().
    enum FramePhase : unsigned {
        FixedUpdatePhase = 1u << 0,
        UpdatePhase = 1u << 1,
        LateUpdatePhase = 1u << 2,
        OnGUIPhase = 1u << 3,
        AllFramePhases = FixedUpdatePhase | UpdatePhase | LateUpdatePhase | OnGUIPhase,
    };

    ComponentType(std::string name, const ComponentType* base,
                  std::function<std::shared_ptr<Component>()> factory,
                  unsigned framePhases = AllFramePhases, const std::type_info* exact = nullptr);

    const std::string& Name() const { return name; }
    const ComponentType* Base() const { return base; }
    bool IsA(const ComponentType& other) const {
        for (const ComponentType* t = this; t != nullptr; t = t->base) {
            if (t == &other)
                return true;
        }
        return false;
    }
    bool CanCreate() const { return static_cast<bool>(factory); }
    std::shared_ptr<Component> Create() const;

    // The field of this name here or in a base class, or nullptr.
    const FieldInfo* FindField(std::string_view fieldName) const;
    // Every field, base classes first, each in declaration order.
    std::vector<const FieldInfo*> AllFields() const;
    // The handler of a message here or in a base class, or nullptr.
    const MessageHandler* FindMessage(std::string_view messageName) const;

    void AddField(FieldInfo field);
    void AddMessage(std::string messageName, MessageHandler handler);

    // The per-frame calls the class or one of its bases overrides: the frame loop skips the
    // others. Only sure for an object whose dynamic class is this type's own (IsExactTypeOf);
    // a class without its own TAVRIN_COMPONENT gets every call.
    unsigned FramePhases() const { return framePhases; }
    bool IsExactTypeOf(const Component& component) const;

    // The single description of T, made on first use.
    template <typename T>
    static const ComponentType& Of(const char* typeName, unsigned framePhases = AllFramePhases);

private:
    std::string name;
    const ComponentType* base;
    std::function<std::shared_ptr<Component>()> factory;
    unsigned framePhases;
    const std::type_info* exact;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, MessageHandler> messages;
};

// Handed to a component class's static Reflect(TypeBuilder<T>&) to declare its fields
// and messages.
template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type(type) {}

    template <typename V>
    TypeBuilder& Field(std::string fieldName, V T::*member) {
        FieldInfo info{std::move(fieldName),
                       [member](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                           FieldCodec<V>::Read(j, static_cast<T&>(c).*member, ctx);
                       },
                       [member](const Component& c, FieldContext& ctx) {
                           return FieldCodec<V>::Write(static_cast<const T&>(c).*member, ctx);
                       },
                       {}};
        if constexpr (std::is_same_v<V, float>) {
            info.floatAccess = [member](Component& c) -> float* {
                return &(static_cast<T&>(c).*member);
            };
        }
        type.AddField(std::move(info));
        return *this;
    }

    // A message with no argument; any argument the sender gives is ignored.
    TypeBuilder& Message(std::string messageName, void (T::*method)()) {
        type.AddMessage(std::move(messageName), [method](Component& c, const std::any&) {
            (static_cast<T&>(c).*method)();
        });
        return *this;
    }

    // A message with one argument of type A (taken by value or const reference).
    template <typename A>
    TypeBuilder& Message(std::string messageName, void (T::*method)(A)) {
        using Arg = std::remove_cvref_t<A>;
        std::string label = messageName;
        type.AddMessage(std::move(messageName), [method, label](Component& c, const std::any& arg) {
            if constexpr (std::is_same_v<Arg, std::any>) {
                (static_cast<T&>(c).*method)(arg);
            } else {
                const Arg* value = std::any_cast<Arg>(&arg);
                if (value == nullptr) {
                    throw std::invalid_argument("message " + label +
                                                ": argument of the wrong type");
                }
                (static_cast<T&>(c).*method)(*value);
            }
        });
        return *this;
    }

private:
    ComponentType& type;
};

template <typename T>
const ComponentType& ComponentType::Of(const char* typeName, unsigned framePhases) {
    static const ComponentType type = [typeName, framePhases] {
        const ComponentType* baseType = nullptr;
        if constexpr (requires { T::BaseClass::StaticType(); }) {
            baseType = &T::BaseClass::StaticType();
        }
        std::function<std::shared_ptr<Component>()> make;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            make = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
        }
        ComponentType made(typeName, baseType, std::move(make), framePhases, &typeid(T));
        if constexpr (requires(TypeBuilder<T> & b) { T::Reflect(b); }) {
            TypeBuilder<T> builder(made);
            T::Reflect(builder);
        }
        return made;
    }();
    return type;
}

// Component types by name, for scene data. Data can only name registered types.
class ComponentRegistry {
public:
    static ComponentRegistry& Instance();
    void Register(const ComponentType& type);
    const ComponentType* Find(std::string_view typeName) const;
    std::vector<const ComponentType*> All() const;

private:
    std::map<std::string, const ComponentType*, std::less<>> types;
};

template <typename T>
struct ComponentRegistrar {
    ComponentRegistrar() { ComponentRegistry::Instance().Register(T::StaticType()); }
};

}  // namespace Engine

// Whether a class overrides a per-frame call of Component (it or a base between): the
// member's pointer type names the class that declares it. An override the class cannot name
// (private in a base) counts as one.
#define TAVRIN_FRAME_PHASE_IF_OVERRIDDEN(T, Call, Bit)                          \
    if constexpr (!requires {                                                   \
                      requires std::is_same_v<decltype(&T::Call),               \
                                              void (::Engine::Component::*)()>; \
                  })                                                            \
        phases |= ::Engine::ComponentType::Bit;

// Declares the run-time type of a component class; put it first in the class body.
#define TAVRIN_COMPONENT(Self, Base)                                                \
public:                                                                             \
    using BaseClass = Base;                                                         \
    static const ::Engine::ComponentType& StaticType() {                            \
        return ::Engine::ComponentType::Of<Self>(#Self, TavrinFramePhases());       \
    }                                                                               \
    const ::Engine::ComponentType& Type() const override {                          \
        return StaticType();                                                        \
    }                                                                               \
    template <typename TavrinType = Self>                                           \
    static constexpr unsigned TavrinFramePhases() {                                 \
        unsigned phases = 0;                                                        \
        TAVRIN_FRAME_PHASE_IF_OVERRIDDEN(TavrinType, FixedUpdate, FixedUpdatePhase) \
        TAVRIN_FRAME_PHASE_IF_OVERRIDDEN(TavrinType, Update, UpdatePhase)           \
        TAVRIN_FRAME_PHASE_IF_OVERRIDDEN(TavrinType, LateUpdate, LateUpdatePhase)   \
        TAVRIN_FRAME_PHASE_IF_OVERRIDDEN(TavrinType, OnGUI, OnGUIPhase)             \
        return phases;                                                              \
    }                                                                               \
                                                                                    \
private:

// Makes a component class known to scene data by its name; put it in the class's .cpp.
#define TAVRIN_REGISTER_COMPONENT(Self) \
    static const ::Engine::ComponentRegistrar<Self> tavrinRegistrar_##Self {}
// The same for a nested class: Id is any identifier unique in the file.
#define TAVRIN_REGISTER_COMPONENT_AS(Self, Id) \
    static const ::Engine::ComponentRegistrar<Self> tavrinRegistrar_##Id {}
