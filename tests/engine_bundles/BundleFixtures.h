#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Services/BundleWriter.h"

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A small bundle: a scene that instantiates the bundle's own template, a text asset and a
// texture.
inline std::vector<Engine::BundleWriter::Entry> SampleEntries() {
    return {
        {"scenes/Hills.json",
         Bytes(R"({"objects": [{"name": "HillsRoot", "children": [{"template": "Marker"}]}]})")},
        {"templates/Marker.json", Bytes(R"({"objects": [{"name": "Marker"}]})")},
        {"Text/welcome.txt", Bytes("Welcome to the hills")},
        {"notes.json", Bytes(R"({"a": 1})")},
    };
}
