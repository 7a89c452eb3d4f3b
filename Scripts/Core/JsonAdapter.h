#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Services/Json.h"

namespace Kelm {

// A bare array of records through the record serialiser, which reads and writes objects
// only: the array travels as {"Items": [...]}.
class JsonAdapter {
public:
    template <typename T>
    struct Wrapper {
        std::vector<T> Items;
        static void Describe(Engine::JsonFields<Wrapper>& f) { f.Add("Items", &Wrapper::Items); }
    };

    // The "Items" array of the object; empty when the text is not such an object (logged).
    template <typename T>
    static std::vector<T> FromJson(std::string_view json) {
        Wrapper<T> wrapper;
        if (auto read = Engine::Json::FromText(json, wrapper, "Items"); !read) {
            Engine::Log::Error("Not a JSON object of items: {}", read.Error());
            return {};
        }
        return std::move(wrapper.Items);
    }

    template <typename T>
    static std::string ToJson(const std::vector<T>& array) {
        Wrapper<T> wrapper;
        wrapper.Items = array;
        return Engine::Json::ToText(wrapper);
    }
};

}  // namespace Kelm
