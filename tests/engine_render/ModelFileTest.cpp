/*
 * Parses the rider's binary glTF file and checks the resulting nodes, meshes, bones and clips,
 * then checks that altered copies are refused or read differently. The raw bytes come from disk
 * through one helper. A second helper runs a callback on the JSON chunk and packs the file again,
 * so a case needs a small edit and no asset of its own. Both go into ModelFile::Parse, whose
 * Result must be asked with Ok() before its value or error is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/Render/ModelFile.h"
#include "engine/Services/ContentIndex.h"

using namespace Engine;

namespace {

// Reads the file afresh on each call, so a caller may change the bytes it gets. A file that cannot
// be opened gives an empty list, because the stream iterator of a failed stream starts at its end.
std::vector<std::uint8_t> RiderBytes() {
    std::ifstream in(ContentIndex::DefaultRoot() / "models" / "rider.glb", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rider model with its JSON chunk edited, packed again as a binary glTF file.
std::vector<std::uint8_t> Edited(const std::function<void(nlohmann::json&)>& edit) {
    // In a binary glTF file a 12-byte header comes first, then the JSON chunk's length at byte 12,
    // its type at byte 16 and its text from byte 20. The bytes must reach at least that far.
    const std::vector<std::uint8_t> bytes = RiderBytes();
    std::uint32_t jsonLength;
    // The length is stored little-endian and copied as it stands, so this works on a little-endian
    // machine.
    std::memcpy(&jsonLength, bytes.data() + 12, 4);
    nlohmann::json doc = nlohmann::json::parse(bytes.begin() + 20, bytes.begin() + 20 + jsonLength);
    edit(doc);
    std::string text = doc.dump();
    // Chunks end on a 4-byte boundary and JSON is padded with spaces, which a JSON parser skips. A
    // text of 1001 bytes gets three spaces and becomes 1004, and the length written below includes
    // them.
    while (text.size() % 4)
        text += ' ';
    // Everything after the old JSON chunk is carried over unchanged, with the binary chunk's own
    // length and type fields, so edits to the JSON still refer to the same binary data.
    const std::vector<std::uint8_t> bin(bytes.begin() + 20 + jsonLength, bytes.end());
    // The first 12 bytes are held free for the header, which needs the total size and is therefore
    // written last.
    std::vector<std::uint8_t> out(12);
    auto put = [&out](std::uint32_t v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        out.insert(out.end(), p, p + 4);
    };
    put(static_cast<std::uint32_t>(text.size()));
    put(0x4E4F534A);
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), bin.begin(), bin.end());
    // The last field is the size of the whole file. out already includes the 12 reserved bytes, so
    // nothing is added to it.
    const std::uint32_t header[3] = {0x46546C67, 2, static_cast<std::uint32_t>(out.size())};
    std::memcpy(out.data(), header, 12);
    return out;
}

// Adds up local positions from the node to its root, whose parent is negative. A negative node
// gives the origin without touching the list, so a bone that was not found fails the left and
// right checks instead of reading out of range.
Vector3 ModelPosition(const ModelFile& model, int node) {
    // Only translations along the chain: the rest pose has no rotations.
    Vector3 at;
    for (int n = node; n >= 0; n = model.nodes[static_cast<std::size_t>(n)].parent)
        at = at + model.nodes[static_cast<std::size_t>(n)].localPosition;
    return at;
}

TEST(ModelFile, TheRiderModelHasTheBonesMeshesShapesAndClipsTheGameUses) {
    const Result<ModelFile> loaded = ModelFile::Parse(RiderBytes());
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    const ModelFile& model = loaded.Value();

    for (const char* path :
         {"Armature/root/spine05/spine04/spine03/spine02/spine01/clavicle.L/shoulder01.L",
          "Armature/root/spine05/spine04/spine03/spine02/spine01/clavicle.R/shoulder01.R",
          "Armature/root/spine05/spine04/spine03/spine02/spine01/neck01",
          "Armature/root/pelvis.L/upperleg01.L/upperleg02.L/lowerleg02.L/foot.L",
          "Armature/root/pelvis.R/upperleg01.R/upperleg02.R/lowerleg02.R/foot.R", "Bike/WheelFront",
          "Bike/WheelRear"}) {
        bool found = false;
        // The whole path must match, so a bone with the right name under the wrong parent does not
        // count.
        for (std::size_t n = 0; n < model.nodes.size(); ++n)
            found = found || model.NodePath(static_cast<int>(n)) == path;
        EXPECT_TRUE(found) << path;
    }
    // Left is -x in the engine's frame.
    EXPECT_LT(ModelPosition(model, model.FindNode("shoulder01.L")).x, -0.1f);
    EXPECT_GT(ModelPosition(model, model.FindNode("shoulder01.R")).x, 0.1f);

    // Starts at the largest value so that the first level passes the comparison below; from then
    // on each level must have strictly fewer vertices than the one before it.
    std::size_t lastVertices = SIZE_MAX;
    for (const char* lod : {"Rider", "RiderLOD2", "RiderLOD3"}) {
        const int node = model.FindNode(lod);
        ASSERT_GE(node, 0) << lod;
        const ModelFile::Node& n = model.nodes[static_cast<std::size_t>(node)];
        // Asserted before the mesh index is used, since a node need not have a mesh.
        ASSERT_TRUE(n.skinned) << lod;
        const Mesh& mesh = *model.meshes[static_cast<std::size_t>(n.mesh)];
        EXPECT_TRUE(mesh.IsWellFormed());
        // Skin, the body beneath the kit, then skinsuit, jersey, shorts, socks and gloves
        // drawn over it, each wrapping its garment picture, and over the jersey the leader's
        // jersey and its pattern.
        EXPECT_EQ(mesh.SubMeshCount(), 9) << lod;
        ASSERT_EQ(mesh.uv.size(), mesh.vertices.size()) << lod;
        // An ASSERT leaves the test at the first bad coordinate, which avoids one message for
        // every vertex.
        for (const Vector2& uv : mesh.uv)
            ASSERT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << lod;
        EXPECT_LT(mesh.vertices.size(), lastVertices) << lod << " has no fewer vertices";
        lastVertices = mesh.vertices.size();
        EXPECT_GE(mesh.GetBlendShapeIndex("female"), 0);
        EXPECT_GE(mesh.GetBlendShapeIndex("height"), 0);
        for (const Mesh::BoneWeight& w : mesh.boneWeights)
            ASSERT_NEAR(w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3], 1.0f, 1e-5f);
        // Standing on the ground, about as tall as a seated rider with a helmet.
        EXPECT_NEAR(mesh.GetBounds().max().y, 1.7f, 0.1f);
    }
    // The items the rider's mounts carry: rigid, small, in their bone's space (near its head).
    for (const char* item : {"HelmetRoad", "HelmetAero", "Eyewear", "Shoe"}) {
        const int node = model.FindNode(item);
        ASSERT_GE(node, 0) << item;
        const ModelFile::Node& n = model.nodes[static_cast<std::size_t>(node)];
        // A negative index marks a node without a mesh, so this has to hold before the index is
        // used.
        ASSERT_GE(n.mesh, 0) << item;
        const Mesh& mesh = *model.meshes[static_cast<std::size_t>(n.mesh)];
        EXPECT_FALSE(n.skinned) << item;
        EXPECT_TRUE(mesh.IsWellFormed()) << item;
        // Shows that the vertices are relative to the bone: a helmet left in the model's space
        // would be centred more than a metre from the origin.
        EXPECT_LT(mesh.GetBounds().center.Magnitude(), 0.2f) << item;
        EXPECT_LT(mesh.GetBounds().extents.Magnitude(), 0.3f) << item;
    }
    // The two lists run in parallel: bindPoses[b] belongs to the node whose index is bones[b].
    ASSERT_EQ(model.bindPoses.size(), model.bones.size());
    // A bind pose takes its bone's head to the origin.
    const int shoulder = model.FindNode("shoulder01.L");
    for (std::size_t b = 0; b < model.bones.size(); ++b) {
        if (model.bones[b] != shoulder)
            continue;
        const Vector3 head = ModelPosition(model, shoulder);
        EXPECT_NEAR(model.bindPoses[b].MultiplyPoint(head).Magnitude(), 0.0f, 1e-5f);
    }

    for (const char* clip :
         {"Pedalling", "PedallingLegs", "BaseExpression", "PexCasual1", "PexEffort1", "PexSuffer1",
          "PexOOS1", "PexSprint1", "PexAero1", "PexVictory1", "PexCasual1Head", "PexVictory1Head",
          "SideMount", "SideUnmount", "UnmountedIdle", "TTPoseTribars", "TTPoseHoods",
          "TTOutOfSaddle"}) {
        const ModelFile::Clip* found = model.FindClip(clip);
        // FindClip gives null for an unknown name, so the test stops here before the pointer is
        // used.
        ASSERT_NE(found, nullptr) << clip;
        EXPECT_GT(found->length, 0.0f) << clip;
        EXPECT_FALSE(found->tracks.empty()) << clip;
    }
    // The pointer is used unchecked because the loop above has already asserted that this clip
    // exists.
    EXPECT_FLOAT_EQ(model.FindClip("Pedalling")->length, 1.0f);
}

TEST(ModelFile, DamagedFilesAreRefusedWithTheReason) {
    // Each case damages one thing in a good file and names a fragment of the expected error.
    // Matching a fragment leaves the rest of the message free to change, yet still shows that the
    // file was refused for the intended reason.
    const struct {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        const char* says;
    } cases[] = {
        {"accessor past its buffer",
         [](nlohmann::json& d) {
             // An attribute's value in glTF is the index of an accessor, so the edit follows it to
             // the accessor that holds the positions.
             const int at = d["meshes"][0]["primitives"][0]["attributes"]["POSITION"];
             // 1 << 20 is 1,048,576 positions; at 12 bytes each they need about 12.6 million
             // bytes.
             d["accessors"][at]["count"] = 1 << 20;
         },
         "past the end"},
        {"buffer read from a file",
         [](nlohmann::json& d) {
             // No buffer view refers to the added buffer, so the refusal has to come from reading
             // the buffer list itself.
             d["buffers"].push_back({{"byteLength", 4}, {"uri", "../../x"}});
         },
         "unreadable"},
        {"node tree with a cycle", [](nlohmann::json& d) { d["nodes"][1]["children"] = {0}; },
         "node"},
        {"shape with too few offsets",
         [](nlohmann::json& d) {
             // A shape needs one offset per vertex of its own mesh; here it gets the positions of
             // another mesh, whose count differs.
             d["meshes"][0]["primitives"][0]["targets"][0]["POSITION"] =
                 d["meshes"][1]["primitives"][0]["attributes"]["POSITION"];
         },
         "offsets"},
        {"bone index past the skin",
         [](nlohmann::json& d) {
             // One joint remains, so index 0 is the only valid one while the vertices still refer
             // to higher ones.
             d["skins"][0]["joints"] = {0};
             // With the matrices gone, their count against the single joint plays no part in the
             // refusal.
             d["skins"][0].erase("inverseBindMatrices");
         },
         "bone"},
        {"clip keys of another count",
         [](nlohmann::json& d) {
             // A sampler pairs its key times with its output values, so values borrowed from
             // another clip leave the two counts unequal.
             d["animations"][0]["samplers"][0]["output"] =
                 d["animations"][2]["samplers"][0]["output"];
         },
         "count"},
    };
    for (const auto& c : cases) {
        const Result<ModelFile> loaded = ModelFile::Parse(Edited(c.edit));
        ASSERT_FALSE(loaded.Ok()) << c.name;
        EXPECT_NE(loaded.Error().find(c.says), std::string::npos)
            << c.name << ": " << loaded.Error();
    }
    std::vector<std::uint8_t> truncated = RiderBytes();
    // The header survives the cut, but its size field still gives the full length, twice what is
    // there.
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(ModelFile::Parse(truncated).Ok());
    // Four bytes are fewer than the header alone takes.
    EXPECT_FALSE(ModelFile::Parse(std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}).Ok());
}

// glTF shows a material's front faces only unless it says doubleSided; each part of a mesh
// follows its own primitive's material.
TEST(ModelFile, PartsAreSingleSidedUnlessTheirMaterialIsDoubleSided) {
    // The two flags are the answers expected for parts 0 and 1. The unedited file comes first as
    // the baseline the other cases differ from.
    const struct {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        bool firstTwoSided, secondTwoSided;
    } cases[] = {
        {"as written", [](nlohmann::json&) {}, false, false},
        {"material says double-sided",
         [](nlohmann::json& d) { d["materials"][0]["doubleSided"] = true; }, true, true},
        {"no material",
         [](nlohmann::json& d) { d["meshes"][0]["primitives"][1].erase("material"); }, false,
         false},
        {"second part's own double-sided material",
         [](nlohmann::json& d) {
             // The pushed material has index 1 only as long as the file itself holds a single
             // material.
             d["materials"].push_back({{"name", "Both faces"}, {"doubleSided", true}});
             d["meshes"][0]["primitives"][1]["material"] = 1;
         },
         false, true},
    };
    for (const auto& c : cases) {
        const Result<ModelFile> loaded = ModelFile::Parse(Edited(c.edit));
        ASSERT_TRUE(loaded.Ok()) << c.name << ": " << loaded.Error();
        // The mesh is reached through the model inside loaded, which stays alive for the whole
        // turn of the loop.
        const Mesh& rider = *loaded.Value().meshes[0];
        ASSERT_GE(rider.SubMeshCount(), 2);
        EXPECT_EQ(rider.IsDoubleSided(0), c.firstTwoSided) << c.name;
        EXPECT_EQ(rider.IsDoubleSided(1), c.secondTwoSided) << c.name;
    }
    // An index past the material list is an error that names the index, unlike a part with no
    // material at all, which loads as single-sided.
    const Result<ModelFile> missing = ModelFile::Parse(
        Edited([](nlohmann::json& d) { d["meshes"][0]["primitives"][0]["material"] = 7; }));
    ASSERT_FALSE(missing.Ok());
    EXPECT_NE(missing.Error().find("material 7"), std::string::npos) << missing.Error();
}

}  // namespace
