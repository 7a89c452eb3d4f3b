/*
 * Reads and writes handle fields as references in data. Read checks the shape at once but leaves
 * the lookup to a step deferred through the context, since the object named may come later in the
 * document; that step fills the handle or throws. Write goes the other way and asks the context
 * for a reference to the handle's object.
 */
#pragma once

#include <type_traits>

#include "engine/Core/FieldCodec.h"
#include "engine/Core/GameObject.h"

namespace Engine {

// A reference field: {"ref": "Path/Below/Root"} in data, resolved once the whole document
// exists. A Handle<GameObject> takes the object; a Handle<T> of a component type takes the
// object's first component of that type. null leaves the handle empty.
template <typename T>
struct FieldCodec<Handle<T>> {
    static void Read(const nlohmann::json& j, Handle<T>& out, FieldContext& ctx) {
        out.Reset();
        if (j.is_null())
            return;
        if (!j.is_object() || (!j.contains("ref") && !j.contains("ref_id"))) {
            throw FieldError(R"(expected a reference {"ref": "path"} or null)");
        }
        // ref_id wins when both keys are present. It must be an unsigned integer, so -1 or 2.5 is
        // refused.
        bool byId = j.contains("ref_id");
        if (byId ? !j["ref_id"].is_number_unsigned() : !j["ref"].is_string()) {
            throw FieldError("a reference needs a text path");
        }
        std::string path = byId ? std::string() : j["ref"].get<std::string>();
        std::uint64_t id = byId ? j["ref_id"].get<std::uint64_t>() : 0;
        // The deferred step writes through this address and uses ctx, so the field and the context
        // must both stay in place until it has run.
        Handle<T>* slot = &out;
        ctx.Defer([slot, path, id, byId, &ctx] {
            GameObject* target = byId ? ctx.ResolveId(id) : ctx.ResolvePath(path);
            if (target == nullptr) {
                throw FieldError(byId ? std::string("no object with that instance id")
                                      : "no object at \"" + path + "\"");
            }
            if constexpr (std::is_same_v<T, GameObject>) {
                *slot = target->Self();
            } else {
                Handle<T> found = target->GetComponent<T>();
                if (!found)
                    throw FieldError("the object at \"" + path + "\" has no such component");
                *slot = found;
            }
        });
    }
    static nlohmann::json Write(const Handle<T>& v, FieldContext& ctx) {
        // A destroyed target reads as nullptr here, so it is written as null, like an empty
        // handle.
        T* target = v.Get();
        if (target == nullptr)
            return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return ctx.WriteReference(target);
        } else {
            return ctx.WriteReference(target->gameObject);
        }
    }
};

}  // namespace Engine
