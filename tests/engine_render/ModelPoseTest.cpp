#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/Render/ModelPose.h"
#include "engine/Services/ContentIndex.h"

using namespace Engine;

namespace {

struct RiderPose : ::testing::Test {
    static inline std::optional<ModelFile> model;

    static void SetUpTestSuite() {
        auto loaded =
            ModelFile::Load((ContentIndex::DefaultRoot() / "models" / "rider.glb").string());
        ASSERT_TRUE(loaded.Ok()) << loaded.Error();
        model = std::move(loaded).Value();
    }

    static Vector3 At(const std::vector<Matrix4x4>& world, const char* node) {
        return world[static_cast<std::size_t>(model->FindNode(node))].MultiplyPoint3x4({});
    }
};

// The pedal stroke of the model against the bike's crank: centre 0.3 m up at the bottom
// bracket, 0.17 m long, the left crank up at the start of the clip, the right one opposite.
TEST_F(RiderPose, PedallingKeepsTheFeetOnThePedals) {
    const ModelFile::Clip* pedalling = model->FindClip("Pedalling");
    ASSERT_NE(pedalling, nullptr);
    for (float phase : {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f}) {
        ModelPose pose = ModelPose::Rest(*model);
        pose.Sample(*pedalling, phase * pedalling->length);
        const auto world = pose.ModelMatrices(*model);
        for (const auto& [foot, offset] : {std::pair{"foot.L", 0.0f}, std::pair{"foot.R", 0.5f}}) {
            const float angle = 2.0f * std::numbers::pi_v<float> * (phase + offset);
            const Vector3 pedal{0, 0.3f + 0.17f * std::cos(angle), 0.17f * std::sin(angle)};
            const Vector3 at = At(world, foot);
            // Between keys the feet cut the circle's chord a little.
            EXPECT_NEAR(at.y, pedal.y, 0.01f) << foot << " at phase " << phase;
            EXPECT_NEAR(at.z, pedal.z, 0.01f) << foot << " at phase " << phase;
        }
        // The knees stay in front of the hips.
        EXPECT_GT(At(world, "lowerleg02.L").z, At(world, "upperleg01.L").z) << phase;
    }
}

TEST_F(RiderPose, SkinningFollowsTheBones) {
    const Mesh& mesh = *model->meshes[static_cast<std::size_t>(
        model->nodes[static_cast<std::size_t>(model->FindNode("Rider"))].mesh)];
    // At rest the skin leaves every vertex where it is.
    const auto rest = ModelPose::Rest(*model);
    const auto still = ModelPose::Skin(mesh, mesh.vertices, rest.SkinMatrices(*model));
    for (std::size_t v = 0; v < still.size(); ++v)
        ASSERT_NEAR(Vector3::Distance(still[v], mesh.vertices[v]), 0.0f, 1e-4f) << v;

    // In the stroke a vertex of the foot keeps its distance to the foot's bone.
    ModelPose pose = ModelPose::Rest(*model);
    pose.Sample(*model->FindClip("Pedalling"), 0.5f);
    const auto moved = ModelPose::Skin(mesh, mesh.vertices, pose.SkinMatrices(*model));
    const auto restWorld = rest.ModelMatrices(*model);
    const auto world = pose.ModelMatrices(*model);
    std::uint16_t footBone = 0;
    for (std::size_t b = 0; b < model->bones.size(); ++b) {
        if (model->bones[b] == model->FindNode("foot.L"))
            footBone = static_cast<std::uint16_t>(b);
    }
    int checked = 0;
    for (std::size_t v = 0; v < moved.size(); ++v) {
        if (mesh.boneWeights[v].bone[0] != footBone || mesh.boneWeights[v].weight[0] < 1.0f)
            continue;
        const float before = Vector3::Distance(mesh.vertices[v], At(restWorld, "foot.L"));
        EXPECT_NEAR(Vector3::Distance(moved[v], At(world, "foot.L")), before, 1e-4f);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(RiderPose, SamplingOutsideTheClipWrapsAndNaNHoldsTheStart) {
    const ModelFile::Clip& clip = *model->FindClip("Pedalling");
    ModelPose a = ModelPose::Rest(*model), b = ModelPose::Rest(*model), c = ModelPose::Rest(*model),
              d = ModelPose::Rest(*model);
    a.Sample(clip, 0.25f);
    b.Sample(clip, 3.25f);
    c.Sample(clip, std::nanf(""));
    d.Sample(clip, 0.0f);
    const int knee = model->FindNode("lowerleg02.L");
    EXPECT_NEAR(Quaternion::Dot(a.rotations[knee], b.rotations[knee]), 1.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Dot(c.rotations[knee], d.rotations[knee]), 1.0f, 1e-6f);
}

}  // namespace
