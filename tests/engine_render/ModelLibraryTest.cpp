/*
 * Instantiates templates whose one component names a model and a node, and checks which mesh the
 * component ends up with. A known node gives the model's mesh; an unknown node or model gives the
 * shared built-in one. The last step relies on the loop before it having already asked for the
 * unknown model.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Core/Log.h"
#include "engine/Engine.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/MeshFilter.h"
#include "engine/Render/SkinnedMeshRenderer.h"

using namespace Engine;

namespace {

// A template whose object draws a node of a built-in model, with the procedural rider as the
// fallback.
nlohmann::json Drawing(const char* type, const char* model, const char* node) {
    // The JSON library turns a braced list of string-and-value pairs into an object, so the extra
    // braces are what keep objects and components arrays of one element.
    return {{"objects",
             {{{"name", "Body"},
               {"components",
                {{{"type", type},
                  {"fields", {{"builtin", "Rider"}, {"model", model}, {"modelNode", node}}}}}}}}}};
}

TEST(ModelLibrary, ObjectsDrawAModelsMeshOrFallBackToTheBuiltOne) {
    Runtime runtime;
    const struct {
        const char* type;
        const char* model;
        const char* node;
        bool fromModel;
        const char* logged;
    } cases[] = {
        {"SkinnedMeshRenderer", "rider", "Rider", true, nullptr},
        {"MeshFilter", "rider", "Bike", true, nullptr},
        {"SkinnedMeshRenderer", "rider", "NoSuchNode", false, nullptr},
        {"MeshFilter", "no-such-model", "Rider", false, "No built-in model named"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that a message logged by an earlier one cannot satisfy the
        // check.
        LogCapture log;
        const std::string name = std::string(c.type) + c.model + c.node;
        runtime.Scenes().RegisterTemplateData(name, Drawing(c.type, c.model, c.node), name);
        Handle<GameObject> made = runtime.Scenes().Instantiate(name);
        ASSERT_TRUE(made) << name;
        std::shared_ptr<Mesh> mesh = std::string(c.type) == "MeshFilter"
                                         ? made->GetComponent<MeshFilter>()->mesh
                                         : made->GetComponent<SkinnedMeshRenderer>()->sharedMesh;
        ASSERT_TRUE(mesh) << name;
        // Compares pointers: the fallback is the very mesh that BuiltinMeshes shares, not an equal
        // copy.
        EXPECT_EQ(mesh == BuiltinMeshes::Shared("Rider"), !c.fromModel) << name;
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << name;
    }
    // A model that failed is remembered: asking again logs nothing more.
    LogCapture again;
    runtime.Scenes().RegisterTemplateData("Again", Drawing("MeshFilter", "no-such-model", "Rider"),
                                          "again");
    ASSERT_TRUE(runtime.Scenes().Instantiate("Again"));
    EXPECT_FALSE(again.Contains("No built-in model named"));
}

}  // namespace
