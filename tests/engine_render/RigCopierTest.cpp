/*
 * Copies blend shape weights and materials from a body's renderer to a garment's when the two do
 * not match in number or order. Shapes are paired by name and materials by position, and what has
 * no counterpart is left out. The fixture gives both tests the same pair of meshes, and one
 * RigCopier serves a whole test because it remembers which difference it has logged.
 */
#include <gtest/gtest.h>

#include "engine/Core/Log.h"
#include "engine/Engine.h"
#include "engine/Render/Material.h"
#include "engine/Render/RigCopier.h"
#include "engine/Render/SkinnedMeshRenderer.h"

using namespace Engine;

namespace {

// A single triangle is enough here; each shape gets three zero offsets, one per vertex, so its
// name is what matters.
std::shared_ptr<Mesh> Shaped(const char* name, std::vector<std::string> shapes) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->triangles = {0, 1, 2};
    for (const std::string& shape : shapes)
        mesh->blendShapes.push_back({shape, std::vector<Vector3>(3)});
    return mesh;
}

struct Rig : ::testing::Test {
    Runtime runtime;
    Handle<SkinnedMeshRenderer> body, garment;

    void SetUp() override {
        body = runtime.CreateObject("Body")->AddComponent<SkinnedMeshRenderer>();
        // The two lists differ in length and in order: belly is index 3 here and index 0 on the
        // jersey, so copying by index would give wrong weights.
        body->sharedMesh = Shaped("Body", {"female", "height", "weight", "belly"});
        garment = runtime.CreateObject("Jersey")->AddComponent<SkinnedMeshRenderer>();
        garment->sharedMesh = Shaped("Jersey", {"belly", "female"});
    }
};

TEST_F(Rig, MorphWeightsReachAGarmentWithFewerShapesByName) {
    body->SetBlendShapeWeight(0, 80);  // female
    body->SetBlendShapeWeight(1, 40);  // height: the jersey has no such shape
    body->SetBlendShapeWeight(3, 25);  // belly
    RigCopier copier;
    // Must exist before the first copy, the one that logs the difference.
    LogCapture log;
    copier.CopyBlendShapeWeights(*body, *garment);
    EXPECT_FLOAT_EQ(garment->GetBlendShapeWeight(0), 25);  // belly
    EXPECT_FLOAT_EQ(garment->GetBlendShapeWeight(1), 80);  // female
    EXPECT_FLOAT_EQ(garment->GetBlendShapeWeight(2), 0);   // beyond its shapes
    EXPECT_TRUE(log.Contains("only the common ones"));

    // Copied again every frame: the difference is not logged again.
    LogCapture later;
    // The same copier is used again on purpose, since a new one would have nothing remembered.
    for (int frame = 0; frame < 3; ++frame)
        copier.CopyBlendShapeWeights(*body, *garment);
    EXPECT_FALSE(later.Contains("only the common ones"));
}

TEST_F(Rig, MaterialsOfDifferentCountsShareTheCommonParts) {
    const auto skin = std::make_shared<Material>("Skin");
    const auto kit = std::make_shared<Material>("Kit");
    const auto own = std::make_shared<Material>("Own");
    body->materials = {skin, kit};
    garment->materials = {own};
    RigCopier copier;
    copier.CopyMaterials(*body, *garment);
    // The garment keeps its own number of parts: the body's second material is not added.
    ASSERT_EQ(garment->materials.size(), 1u);
    EXPECT_EQ(garment->materials[0], skin);

    // The other way round the extra part keeps its own material.
    garment->materials = {own, own, own};
    copier.CopyMaterials(*body, *garment);
    EXPECT_EQ(garment->materials[0], skin);
    EXPECT_EQ(garment->materials[1], kit);
    EXPECT_EQ(garment->materials[2], own);
}

}  // namespace
