/*
 * Converts a table column to and from JSON, refusing unknown keys so that a misspelt "widht"
 * raises an error instead of quietly leaving the default width.
 */
#include "Scripts/UI/Column.h"

void Engine::FieldCodec<Column>::Read(const nlohmann::json& j, Column& out, FieldContext& ctx) {
    if (!j.is_object())
        throw FieldError("a column is an object with id, name and width");
    for (const auto& [key, value] : j.items()) {
        if (key != "id" && key != "name" && key != "width")
            throw FieldError("a column has no key \"" + key + "\"");
    }
    // Filled separately and moved over at the end: missing keys get the defaults, not the old
    // values in out, and a throw leaves out unchanged.
    Column read;
    if (j.contains("id"))
        FieldCodec<std::string>::Read(j["id"], read.id, ctx);
    if (j.contains("name"))
        FieldCodec<std::string>::Read(j["name"], read.name, ctx);
    if (j.contains("width"))
        FieldCodec<float>::Read(j["width"], read.width, ctx);
    out = std::move(read);
}

nlohmann::json Engine::FieldCodec<Column>::Write(const Column& v, FieldContext&) {
    return {{"id", v.id}, {"name", v.name}, {"width", v.width}};
}
