/*
 * Turns a binary glTF model into a ModelFile: nodes, meshes, one skin and clips, in the engine's
 * left-handed axes. Parse checks the header, lets tinygltf take the bytes apart without opening
 * other files, and runs Reader over the result. Reader takes the nodes first, because the skin and
 * clips need the numbering that ReadNodes leaves in fileIndex, and the meshes before the skin,
 * whose bone check looks at their weights. Lists of numbers come through AccessorReader. Errors
 * are thrown inside and leave Parse as a failed Result.
 */
#include "engine/Render/ModelFile.h"

#include <tiny_gltf.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>

#include <fmt/format.h>

namespace Engine {

namespace {

// Raised inside the reader and turned into the Result's error text.
struct ModelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Numbers in one element of an accessor. The 0 for other types equals no width that is asked for,
// so Read refuses them.
int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

// Bytes in one number; 0 marks an unknown type, which Read turns into an error.
int ComponentBytes(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Reads one accessor as floats (integers as they are, or scaled to 0..1 when normalized),
// `width` values per element, after checking every offset against the buffer it lies in.
class AccessorReader {
public:
    explicit AccessorReader(const tinygltf::Model& model) : model(model) {}

    // Checks the accessor's type, length and place in its buffer before reading a byte, then
    // returns count * width numbers packed together, whatever the stride in the file. The text in
    // what opens the error messages.
    std::vector<float> Read(int index, int width, const char* what) const {
        if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
            throw ModelError(fmt::format("{}: accessor {} does not exist", what, index));
        const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(index)];
        if (ComponentCount(accessor.type) != width)
            throw ModelError(fmt::format("{}: accessor {} has {} values an element, not {}", what,
                                         index, ComponentCount(accessor.type), width));
        const int bytes = ComponentBytes(accessor.componentType);
        if (bytes == 0)
            throw ModelError(
                fmt::format("{}: accessor {} has an unknown number type", what, index));
        if (accessor.sparse.isSparse)
            throw ModelError(fmt::format("{}: sparse accessors are not supported", what));
        // Checked before the allocation below, so a count written in the file cannot ask for
        // unbounded memory. The limit is above MaxVertices because index lists come through here
        // too and can be longer than the vertex list.
        if (accessor.count > ModelFile::MaxVertices * 4)
            throw ModelError(fmt::format("{}: accessor {} holds too many elements", what, index));
        std::vector<float> out(accessor.count * static_cast<std::size_t>(width), 0.0f);
        if (accessor.bufferView < 0)
            return out;  // all zeros, as the format says
        if (static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size())
            throw ModelError(
                fmt::format("{}: buffer view {} does not exist", what, accessor.bufferView));
        const tinygltf::BufferView& view =
            model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size())
            throw ModelError(fmt::format("{}: buffer {} does not exist", what, view.buffer));
        const std::vector<unsigned char>& data =
            model.buffers[static_cast<std::size_t>(view.buffer)].data;
        const std::size_t element =
            static_cast<std::size_t>(bytes) * static_cast<std::size_t>(width);
        // A stride of 0 means packed elements, 12 bytes apart for three floats. A larger one steps
        // over interleaved data: at stride 32 the elements start at 0, 32, 64.
        const std::size_t stride = view.byteStride ? view.byteStride : element;
        if (stride < element)
            throw ModelError(fmt::format("{}: buffer view {} has a stride shorter than an element",
                                         what, accessor.bufferView));
        // The last element needs its own bytes but not a whole stride: 10 elements of 12 bytes at
        // stride 32 span 9 * 32 + 12 = 300 bytes.
        const std::size_t span = accessor.count == 0 ? 0 : (accessor.count - 1) * stride + element;
        // Each subtraction comes after the check that it cannot go below zero. Adding the offsets
        // instead could wrap round and let a huge value pass.
        if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset ||
            accessor.byteOffset > view.byteLength || span > view.byteLength - accessor.byteOffset)
            throw ModelError(
                fmt::format("{}: accessor {} reaches past the end of its buffer", what, index));
        const unsigned char* base = data.data() + view.byteOffset + accessor.byteOffset;
        for (std::size_t i = 0; i < accessor.count; ++i) {
            for (int c = 0; c < width; ++c) {
                const unsigned char* p = base + i * stride + static_cast<std::size_t>(c * bytes);
                out[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] =
                    Value(p, accessor.componentType, accessor.normalized);
            }
        }
        // A NaN let through here would also pass the order check on key times in ReadClip, since
        // comparisons with NaN are false.
        for (float v : out) {
            if (!std::isfinite(v))
                throw ModelError(
                    fmt::format("{}: accessor {} holds a value that is not finite", what, index));
        }
        return out;
    }

    // Gives 0 for a bad index instead of throwing. The caller's comparison of counts then fails,
    // or, where 0 was expected, the Read that follows reports the index.
    std::size_t Count(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
            return 0;
        return model.accessors[static_cast<std::size_t>(index)].count;
    }

private:
    static float Value(const unsigned char* p, int type, bool normalized) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied rather than read through a cast pointer, since the number may lie at any
                // address in the byte buffer.
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized ? *p / 255.0f : *p;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto v = static_cast<std::int8_t>(*p);
                // The signed range reaches one step further below zero: -128 / 127 is just under
                // -1, so it is raised to -1, while 127 gives exactly 1.
                return normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                // The same clamp as for bytes: -32768 would otherwise come out just below -1.
                return normalized ? std::max(v / 32767.0f, -1.0f) : v;
            }
            // Unsigned 32-bit numbers end up here, since Read has refused the types that
            // ComponentBytes does not know. A float holds whole numbers exactly up to 16777216.
            default: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return static_cast<float>(v);
            }
        }
    }

    // Held by reference, so the model must outlive the reader.
    const tinygltf::Model& model;
};

// glTF is right-handed; the engine is left-handed with the same y up and z forward, so x flips.
Vector3 Flip(float x, float y, float z) {
    return {-x, y, z};
}
// Mirroring x keeps the turn about x and reverses those about y and z. A quarter turn about y, (0,
// 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
Quaternion FlipRotation(float x, float y, float z, float w) {
    return {x, -y, -z, w};
}

void ReadNodeTransform(const tinygltf::Node& node, ModelFile::Node& out) {
    if (!node.matrix.empty())
        throw ModelError(
            fmt::format("node \"{}\": matrices are not supported, use TRS", node.name));
    // tinygltf leaves these lists empty when the file omits them, and the defaults of
    // ModelFile::Node then stay.
    if (node.translation.size() == 3)
        out.localPosition =
            Flip(static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                 static_cast<float>(node.translation[2]));
    if (node.rotation.size() == 4)
        out.localRotation = FlipRotation(
            static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
            static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3]));
    // Scale is not flipped: a factor along x is the same whichever way x points.
    if (node.scale.size() == 3)
        out.localScale = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
                          static_cast<float>(node.scale[2])};
}

// Blend shape names, which exporters commonly put in the mesh's extras. An entry that is not text
// becomes an empty name, so the names after it keep their positions; without a list the result is
// empty and ReadShapes makes up names.
std::vector<std::string> TargetNames(const tinygltf::Mesh& mesh) {
    std::vector<std::string> names;
    if (mesh.extras.Has("targetNames")) {
        const tinygltf::Value& list = mesh.extras.Get("targetNames");
        for (std::size_t i = 0; list.IsArray() && i < list.ArrayLen(); ++i)
            names.push_back(list.Get(static_cast<int>(i)).IsString()
                                ? list.Get(static_cast<int>(i)).Get<std::string>()
                                : std::string());
    }
    return names;
}

// Converts one loaded model through a single call of Read. Its methods throw ModelError at the
// first thing they cannot take, so a half-filled ModelFile is not returned.
class Reader {
public:
    explicit Reader(const tinygltf::Model& model) : model(model), accessors(model) {}

    ModelFile Read() {
        // This also limits how deep visit can recurse in ReadNodes.
        if (model.nodes.size() > ModelFile::MaxNodes)
            throw ModelError(
                fmt::format("{} nodes, more than {}", model.nodes.size(), ModelFile::MaxNodes));
        ModelFile file;
        ReadNodes(file);
        for (std::size_t m = 0; m < model.meshes.size(); ++m)
            file.meshes.push_back(ReadMesh(model.meshes[m]));
        ReadSkin(file);
        for (const tinygltf::Animation& animation : model.animations)
            file.clips.push_back(ReadClip(animation));
        return file;
    }

private:
    // Nodes in tree order (parents first), walked from the roots of the scene graph.
    void ReadNodes(ModelFile& file) {
        std::vector<int> parentOf(model.nodes.size(), -1);
        for (std::size_t n = 0; n < model.nodes.size(); ++n) {
            for (int child : model.nodes[n].children) {
                // Refusing a child that already has a parent, or that is its own parent, leaves
                // each node with at most one parent, so the walk below reaches no node twice.
                if (child < 0 || static_cast<std::size_t>(child) >= model.nodes.size() ||
                    parentOf[static_cast<std::size_t>(child)] != -1 ||
                    static_cast<std::size_t>(child) == n)
                    throw ModelError(fmt::format("node {} has a bad or shared child {}", n, child));
                parentOf[static_cast<std::size_t>(child)] = static_cast<int>(n);
            }
        }
        // -1 means not visited yet, which the cycle check at the end relies on.
        fileIndex.assign(model.nodes.size(), -1);
        // Adds a node and then its children. It is a std::function because a plain lambda has no
        // name by which to call itself.
        std::function<void(int, int)> visit = [&](int gltfNode, int parent) {
            const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(gltfNode)];
            ModelFile::Node out;
            out.name = node.name;
            out.parent = parent;
            ReadNodeTransform(node, out);
            if (node.mesh >= 0) {
                if (static_cast<std::size_t>(node.mesh) >= model.meshes.size())
                    throw ModelError(fmt::format("node \"{}\" shows mesh {} that does not exist",
                                                 node.name, node.mesh));
                out.mesh = node.mesh;
                // Yes or no is enough here, since ReadSkin takes no more than one skin.
                out.skinned = node.skin >= 0;
            }
            // Recorded before the children are visited, so a parent has a lower index than its
            // children. If glTF node 5 is the first root walked, it becomes node 0 here.
            fileIndex[static_cast<std::size_t>(gltfNode)] = static_cast<int>(file.nodes.size());
            file.nodes.push_back(out);
            // The children get an index, not a reference, because their own push_back may move the
            // nodes in memory.
            const int self = static_cast<int>(file.nodes.size()) - 1;
            for (int child : node.children)
                visit(child, self);
        };
        for (std::size_t n = 0; n < model.nodes.size(); ++n) {
            if (parentOf[n] == -1)
                visit(static_cast<int>(n), -1);
        }
        // A node in a cycle has a parent but was never reached from a root.
        for (int index : fileIndex) {
            if (index < 0)
                throw ModelError("the node tree has a cycle");
        }
    }

    // Joins the primitives of a glTF mesh into one Mesh, with a sub-mesh for each. Each primitive
    // appends its vertices and per-vertex lists after those of the one before, and its indices are
    // shifted to match.
    std::shared_ptr<Mesh> ReadMesh(const tinygltf::Mesh& gltfMesh) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = gltfMesh.name;
        const std::vector<std::string> names = TargetNames(gltfMesh);
        for (const tinygltf::Primitive& primitive : gltfMesh.primitives) {
            const std::string what = fmt::format("mesh \"{}\"", gltfMesh.name);
            if (primitive.mode != TINYGLTF_MODE_TRIANGLES)
                throw ModelError(what + ": only triangle lists are supported");
            const auto position = primitive.attributes.find("POSITION");
            if (position == primitive.attributes.end())
                throw ModelError(what + ": a primitive has no positions");
            // The number of vertices before this primitive, which ReadTriangles adds to its
            // indices.
            const std::size_t first = mesh->vertices.size();
            const std::vector<float> p = accessors.Read(position->second, 3, what.c_str());
            const std::size_t count = p.size() / 3;
            // The limit holds for the primitives together, not for each alone.
            if (first + count > ModelFile::MaxVertices)
                throw ModelError(what + ": too many vertices");
            for (std::size_t i = 0; i < count; ++i)
                mesh->vertices.push_back(Flip(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]));
            ReadOptional(primitive, "NORMAL", 3, count, what, [&](const std::vector<float>& v) {
                for (std::size_t i = 0; i < count; ++i)
                    mesh->normals.push_back(Flip(v[i * 3], v[i * 3 + 1], v[i * 3 + 2]));
            });
            ReadColors(primitive, count, what, *mesh);
            ReadOptional(primitive, "TEXCOORD_0", 2, count, what, [&](const std::vector<float>& t) {
                // glTF puts v = 0 at the top of an image; textures here keep the bottom row first.
                for (std::size_t i = 0; i < count; ++i)
                    mesh->uv.emplace_back(t[i * 2], 1.0f - t[i * 2 + 1]);
            });
            ReadOptional(primitive, "JOINTS_0", 4, count, what, [&](const std::vector<float>& j) {
                // Weights become compulsory once there are bone indices; WEIGHTS_0 without
                // JOINTS_0 is passed over.
                const std::vector<float> w =
                    accessors.Read(Attribute(primitive, "WEIGHTS_0", what), 4, what.c_str());
                if (w.size() != j.size())
                    throw ModelError(what + ": bone weights and bone indices differ in count");
                for (std::size_t i = 0; i < count; ++i) {
                    Mesh::BoneWeight bw;
                    for (std::size_t k = 0; k < 4; ++k) {
                        // The accessor gives bone numbers as floats. When the model has a skin,
                        // ReadSkin compares them with its bone list, which is not known yet at
                        // this point.
                        bw.bone[k] = static_cast<std::uint16_t>(j[i * 4 + k]);
                        bw.weight[k] = w[i * 4 + k];
                    }
                    mesh->boneWeights.push_back(bw);
                }
            });
            ReadShapes(primitive, names, first, count, what, *mesh);
            ReadTriangles(primitive, first, count, what, *mesh);
            // Added once for each primitive, so entry i goes with sub-mesh i.
            mesh->singleSided.push_back(!DoubleSided(primitive, what));
        }
        // Lists that only some primitives had would not line up with the vertices.
        if (!mesh->IsWellFormed())
            throw ModelError(fmt::format("mesh \"{}\": its primitives do not carry the same lists",
                                         gltfMesh.name));
        mesh->RecalculateBounds();
        return mesh;
    }

    // A primitive without a material has the default one, which shows its front faces only.
    bool DoubleSided(const tinygltf::Primitive& primitive, const std::string& what) const {
        if (primitive.material < 0)
            return false;
        if (static_cast<std::size_t>(primitive.material) >= model.materials.size())
            throw ModelError(
                fmt::format("{}: material {} does not exist", what, primitive.material));
        return model.materials[static_cast<std::size_t>(primitive.material)].doubleSided;
    }

    // The accessor number of an attribute the primitive must have; throws when it is missing.
    int Attribute(const tinygltf::Primitive& primitive, const char* name, const std::string& what) {
        const auto found = primitive.attributes.find(name);
        if (found == primitive.attributes.end())
            throw ModelError(fmt::format("{}: {} is missing", what, name));
        return found->second;
    }

    // Hands the attribute's values to use, or does nothing when the primitive lacks it. The count
    // is checked first, so use can index count * width values without checks of its own.
    template <typename Use>
    void ReadOptional(const tinygltf::Primitive& primitive, const char* name, int width,
                      std::size_t count, const std::string& what, Use use) {
        const auto found = primitive.attributes.find(name);
        if (found == primitive.attributes.end())
            return;
        if (accessors.Count(found->second) != count)
            throw ModelError(fmt::format("{}: {} has {} elements for {} vertices", what, name,
                                         accessors.Count(found->second), count));
        use(accessors.Read(found->second, width, what.c_str()));
    }

    void ReadColors(const tinygltf::Primitive& primitive, std::size_t count,
                    const std::string& what, Mesh& mesh) {
        const auto found = primitive.attributes.find("COLOR_0");
        if (found == primitive.attributes.end())
            return;
        // The width has to be known before ReadOptional can read. For a bad accessor number at()
        // throws std::out_of_range, which Parse turns into a failure.
        const int width =
            ComponentCount(model.accessors.at(static_cast<std::size_t>(found->second)).type);
        if (width != 3 && width != 4)
            throw ModelError(what + ": colours must have three or four values");
        // Colours of three values become opaque, with an alpha of 1.
        ReadOptional(primitive, "COLOR_0", width, count, what, [&](const std::vector<float>& c) {
            const auto w = static_cast<std::size_t>(width);
            for (std::size_t i = 0; i < count; ++i)
                mesh.colors.push_back(
                    Color(c[i * w], c[i * w + 1], c[i * w + 2], width == 4 ? c[i * w + 3] : 1.0f));
        });
    }

    // Appends this primitive's offsets to the mesh's blend shapes. A shape covers the whole mesh,
    // so later primitives must bring as many targets as the first, which also settles the names; a
    // target without a name becomes "shape0", "shape1" and so on by position.
    void ReadShapes(const tinygltf::Primitive& primitive, const std::vector<std::string>& names,
                    std::size_t first, std::size_t count, const std::string& what, Mesh& mesh) {
        if (first > 0 && primitive.targets.size() != mesh.blendShapes.size())
            throw ModelError(what + ": primitives have different numbers of blend shapes");
        for (std::size_t t = 0; t < primitive.targets.size(); ++t) {
            if (first == 0)
                mesh.blendShapes.push_back(
                    {t < names.size() ? names[t] : fmt::format("shape{}", t), {}});
            Mesh::BlendShape& shape = mesh.blendShapes[t];
            const auto delta = primitive.targets[t].find("POSITION");
            if (delta == primitive.targets[t].end()) {
                // A target that moves no positions still needs an entry for each vertex. With 100
                // vertices before and 20 in this primitive the list grows to 120.
                shape.deltaVertices.resize(first + count);
                continue;
            }
            if (accessors.Count(delta->second) != count)
                throw ModelError(
                    fmt::format("{}: blend shape \"{}\" has {} offsets for {} vertices", what,
                                shape.name, accessors.Count(delta->second), count));
            const std::vector<float> d = accessors.Read(delta->second, 3, what.c_str());
            for (std::size_t i = 0; i < count; ++i)
                shape.deltaVertices.push_back(Flip(d[i * 3], d[i * 3 + 1], d[i * 3 + 2]));
        }
    }

    // Appends the primitive's triangles and notes where its sub-mesh starts. Indices in the file
    // count from the primitive's own first vertex, so first is added: with 24 vertices before it,
    // corner 2 becomes 26.
    void ReadTriangles(const tinygltf::Primitive& primitive, std::size_t first, std::size_t count,
                       const std::string& what, Mesh& mesh) {
        // The first primitive notes no start, so a mesh of one primitive keeps the empty list that
        // stands for a single sub-mesh.
        if (!mesh.triangles.empty() || first > 0)
            mesh.subMeshStarts.push_back(mesh.triangles.size());
        std::vector<std::uint32_t> local;
        if (primitive.indices >= 0) {
            for (float v : accessors.Read(primitive.indices, 1, what.c_str()))
                local.push_back(static_cast<std::uint32_t>(v));
        } else {
            // Without indices the vertices are taken in order, three to a triangle.
            for (std::size_t i = 0; i < count; ++i)
                local.push_back(static_cast<std::uint32_t>(i));
        }
        if (local.size() % 3 != 0)
            throw ModelError(what + ": the index count is not a multiple of three");
        for (std::size_t i = 0; i < local.size(); i += 3) {
            // Flipping x turns the winding round, so two corners swap.
            for (std::uint32_t corner : {local[i], local[i + 2], local[i + 1]}) {
                // Compared with this primitive's own count before first is added; afterwards a bad
                // index could pass for a vertex of another primitive.
                if (corner >= count)
                    throw ModelError(
                        fmt::format("{}: index {} past its {} vertices", what, corner, count));
                mesh.triangles.push_back(static_cast<std::uint32_t>(first) + corner);
            }
        }
        // The second primitive brings in the start that the first left out: after 36 indices the
        // list goes from {36} to {0, 36}. A third then appends its own start as usual.
        if (mesh.subMeshStarts.size() == 1 && mesh.subMeshStarts[0] != 0)
            mesh.subMeshStarts.insert(mesh.subMeshStarts.begin(), 0);
    }

    // Fills the bones in the order of the skin's joints, which is the order the vertices' bone
    // numbers count in, with a bind pose for each. Without a skin both lists stay empty.
    void ReadSkin(ModelFile& file) {
        if (model.skins.empty())
            return;
        if (model.skins.size() > 1)
            throw ModelError("more than one skin");
        const tinygltf::Skin& skin = model.skins[0];
        for (int joint : skin.joints) {
            if (joint < 0 || static_cast<std::size_t>(joint) >= model.nodes.size())
                throw ModelError(fmt::format("skin bone {} is not a node", joint));
            // Joints are glTF node numbers, so they are turned into indices of ModelFile::nodes.
            file.bones.push_back(fileIndex[static_cast<std::size_t>(joint)]);
        }
        if (skin.inverseBindMatrices >= 0) {
            if (accessors.Count(skin.inverseBindMatrices) != skin.joints.size())
                throw ModelError("the skin has a different number of bind poses and bones");
            const std::vector<float> m = accessors.Read(skin.inverseBindMatrices, 16, "skin");
            for (std::size_t b = 0; b < skin.joints.size(); ++b) {
                Matrix4x4 pose;
                for (int i = 0; i < 16; ++i) {
                    // Flipping x on both sides negates the entries that mix x with another axis.
                    const int row = i % 4, column = i / 4;
                    // The values lie column by column. Entry 4 is row 0, column 1 and changes
                    // sign, as does entry 12, the x of the translation; entries 0 and 5 keep
                    // theirs.
                    const bool mixes = (row == 0) != (column == 0);
                    pose.m[i] = mixes ? -m[b * 16 + static_cast<std::size_t>(i)]
                                      : m[b * 16 + static_cast<std::size_t>(i)];
                }
                file.bindPoses.push_back(pose);
            }
        } else {
            // glTF takes identity matrices when a skin gives none.
            file.bindPoses.assign(skin.joints.size(), Matrix4x4::identity);
        }
        for (const auto& mesh : file.meshes) {
            for (const Mesh::BoneWeight& weight : mesh->boneWeights) {
                for (std::size_t k = 0; k < 4; ++k) {
                    // A slot of zero weight may hold any bone number, since it does not move the
                    // vertex.
                    if (weight.weight[k] > 0.0f && weight.bone[k] >= file.bones.size())
                        throw ModelError(fmt::format("mesh \"{}\" follows bone {} of {}",
                                                     mesh->name, weight.bone[k],
                                                     file.bones.size()));
                }
            }
        }
    }

    // Makes a track for each channel that moves a node, with as many values as key times. The clip
    // lasts until the latest key of any of its tracks.
    ModelFile::Clip ReadClip(const tinygltf::Animation& animation) {
        ModelFile::Clip clip;
        clip.name = animation.name;
        const std::string what = fmt::format("clip \"{}\"", animation.name);
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
            if (channel.sampler < 0 ||
                static_cast<std::size_t>(channel.sampler) >= animation.samplers.size())
                throw ModelError(what + ": a channel names a sampler that does not exist");
            if (channel.target_node < 0 ||
                static_cast<std::size_t>(channel.target_node) >= model.nodes.size())
                throw ModelError(what + ": a channel moves a node that does not exist");
            if (channel.target_path == "weights")
                continue;  // shape weights are set by the game, not by clips
            const tinygltf::AnimationSampler& sampler =
                animation.samplers[static_cast<std::size_t>(channel.sampler)];
            ModelFile::Track track;
            // Channels name glTF nodes, while tracks use the tree order of ModelFile::nodes.
            track.node = fileIndex[static_cast<std::size_t>(channel.target_node)];
            track.times = accessors.Read(sampler.input, 1, what.c_str());
            for (std::size_t i = 1; i < track.times.size(); ++i) {
                // Equal times pass, so a value can jump at one moment.
                if (track.times[i] < track.times[i - 1])
                    throw ModelError(what + ": key times go backwards");
            }
            const std::size_t keys = track.times.size();
            if (channel.target_path == "rotation") {
                track.path = ModelFile::Track::Path::Rotation;
                const std::vector<float> q = accessors.Read(sampler.output, 4, what.c_str());
                // glTF's cubic spline samplers store three values for each key, so they are turned
                // away here: 10 keys would come with 30 rotations instead of 10.
                if (q.size() != keys * 4)
                    throw ModelError(what + ": rotations and key times differ in count");
                for (std::size_t i = 0; i < keys; ++i)
                    track.rotations.push_back(
                        FlipRotation(q[i * 4], q[i * 4 + 1], q[i * 4 + 2], q[i * 4 + 3]));
            } else if (channel.target_path == "translation" || channel.target_path == "scale") {
                // Both paths hold three numbers a key, but the flip of x applies to positions and
                // not to scale factors.
                const bool position = channel.target_path == "translation";
                track.path =
                    position ? ModelFile::Track::Path::Position : ModelFile::Track::Path::Scale;
                const std::vector<float> v = accessors.Read(sampler.output, 3, what.c_str());
                if (v.size() != keys * 3)
                    throw ModelError(what + ": values and key times differ in count");
                for (std::size_t i = 0; i < keys; ++i)
                    track.vectors.push_back(position
                                                ? Flip(v[i * 3], v[i * 3 + 1], v[i * 3 + 2])
                                                : Vector3(v[i * 3], v[i * 3 + 1], v[i * 3 + 2]));
            } else {
                throw ModelError(
                    fmt::format("{}: unknown channel path \"{}\"", what, channel.target_path));
            }
            // The times do not go backwards, so the last one is the latest. A track without keys
            // has no back() to read.
            if (!track.times.empty())
                clip.length = std::max(clip.length, track.times.back());
            clip.tracks.push_back(std::move(track));
        }
        return clip;
    }

    const tinygltf::Model& model;
    AccessorReader accessors;
    std::vector<int> fileIndex;  // glTF node -> index in ModelFile::nodes
};

// The loader reads only the bytes it is given: a file name inside the model is never opened.
bool RefuseFile(std::vector<unsigned char>*, std::string* error, const std::string&, void*) {
    if (error)
        *error = "a model must carry its buffers and images inside it";
    return false;
}
// Tells the loader that no outside file is there, whatever the name.
bool NoFileExists(const std::string&, void*) {
    return false;
}
std::string SameFileName(const std::string& name, void*) {
    return name;
}
bool RefuseWrite(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
    if (error)
        *error = "writing is not allowed";
    return false;
}
// Reports success without decoding, because a false here would make tinygltf fail the whole model.
bool KeepImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    return true;  // the rider's colours are per vertex; images are not decoded
}

}  // namespace

// Gives the first match in tree order, as names may repeat, or -1 when there is none.
int ModelFile::FindNode(std::string_view name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer leads into clips, so it holds only while that list is left unchanged and the
// ModelFile lives.
const ModelFile::Clip* ModelFile::FindClip(std::string_view name) const {
    for (const Clip& clip : clips) {
        if (clip.name == name)
            return &clip;
    }
    return nullptr;
}

// Walks from the node up to its root, putting each parent's name in front: "hand" under "arm"
// under "body" gives "body/arm/hand". A root's parent of -1 ends the walk, and a node out of range
// gives empty text.
std::string ModelFile::NodePath(int node) const {
    std::string path;
    for (int n = node; n >= 0 && static_cast<std::size_t>(n) < nodes.size();
         n = nodes[static_cast<std::size_t>(n)].parent)
        path = path.empty() ? nodes[static_cast<std::size_t>(n)].name
                            : nodes[static_cast<std::size_t>(n)].name + "/" + path;
    return path;
}

Result<ModelFile> ModelFile::Parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > MaxBytes)
        return Result<ModelFile>::Failure("model file larger than " + std::to_string(MaxBytes));
    // A binary glTF file opens with a 12 byte header whose first four bytes spell glTF.
    if (bytes.size() < 12 || bytes[0] != 'g' || bytes[1] != 'l' || bytes[2] != 'T' ||
        bytes[3] != 'F')
        return Result<ModelFile>::Failure("not a binary glTF file");
    tinygltf::TinyGLTF loader;
    // These must be set before loading, as the loader asks them about any file the model names.
    loader.SetFsCallbacks({&NoFileExists, &SameFileName, &RefuseFile, &RefuseWrite, nullptr});
    loader.SetImageLoader(&KeepImage, nullptr);
    tinygltf::Model model;
    std::string error, warning;
    bool ok = false;
    // An exception from the loader ends in the same failure as a false return, with its message as
    // the error text.
    try {
        ok = loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                         static_cast<unsigned int>(bytes.size()), "");
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!ok)
        return Result<ModelFile>::Failure("model file unreadable: " +
                                          (error.empty() ? std::string("bad data") : error));
    // Besides ModelError, library exceptions such as std::bad_alloc can come out of Reader; the
    // second handler keeps them from reaching the caller.
    try {
        return Result<ModelFile>::Success(Reader(model).Read());
    } catch (const ModelError& e) {
        return Result<ModelFile>::Failure(std::string("model file: ") + e.what());
    } catch (const std::exception& e) {
        return Result<ModelFile>::Failure(std::string("model file: ") + e.what());
    }
}

Result<ModelFile> ModelFile::Load(const std::string& path) {
    // Opened at its end, so that tellg gives the size before any memory is taken.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return Result<ModelFile>::Failure("cannot open model file " + path);
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1, which is turned away here too, before the cast to an unsigned size.
    if (size < 0 || static_cast<std::uint64_t>(size) > MaxBytes)
        return Result<ModelFile>::Failure("model file " + path + " is too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Reading has to start from the front, as opening left the position at the end.
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return Result<ModelFile>::Failure("cannot read model file " + path);
    return Parse(bytes);
}

}  // namespace Engine
