#pragma once

#include <string>

#include "engine/Core/FieldCodec.h"

// One column of a table header: the key screens sort by, the caption (also the name of the
// matching cell in each row) and its share of the table's width.
struct Column {
    std::string id;
    std::string name = "Column";
    float width = 1.0f;
};

// In data: {"id": "name", "name": "Name", "width": 0.3}; missing keys keep their defaults.
template <>
struct Engine::FieldCodec<Column> {
    static void Read(const nlohmann::json& j, Column& out, FieldContext& ctx);
    static nlohmann::json Write(const Column& v, FieldContext& ctx);
};
