#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Engine {

// The JSON tree used by records: objects keep their keys in insertion order.
using JsonNode = nlohmann::ordered_json;

// Where a record read currently is ("Rider.results[2].time") and how many values had to be
// skipped. Every skipped value is logged as a warning with its path.
class JsonReadContext {
public:
    explicit JsonReadContext(std::string_view root) : path(root) {}

    // Reports a value of the wrong type or range; the field keeps its previous value.
    void Mismatch(std::string_view expected, const JsonNode& found);
    // Reports a number outside the range the field can hold, replaced by kept.
    void Repaired(double found, double min, double max, double kept) const;
    int Problems() const { return problems; }
    const std::string& Path() const { return path; }

    // Extends the path for the lifetime of the guard.
    class Scope {
    public:
        Scope(JsonReadContext& context, std::string_view key);
        Scope(JsonReadContext& context, std::size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        JsonReadContext& context;
        std::size_t length;
    };

private:
    std::string path;
    int problems = 0;
};

}  // namespace Engine
