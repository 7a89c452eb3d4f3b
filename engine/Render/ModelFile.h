#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math/Matrix4x4.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector3.h"
#include "engine/Render/Mesh.h"
#include "engine/Services/Result.h"

namespace Engine {

// A model read from a binary glTF 2.0 file, turned into the engine's left-handed frame (x
// flipped): a tree of named nodes, the meshes some of them show, one skin (the bones a skinned
// mesh follows) and the keyframed clips that move the nodes.
struct ModelFile {
    // Bounds on what a file may ask for, so a damaged one cannot exhaust memory.
    static constexpr std::size_t MaxBytes = 64u << 20;
    static constexpr std::size_t MaxNodes = 1024;
    static constexpr std::size_t MaxVertices = 1u << 20;

    struct Node {
        std::string name;
        int parent = -1;
        Vector3 localPosition;
        Quaternion localRotation;
        Vector3 localScale = Vector3::one;
        int mesh = -1;         // index into meshes, or -1
        bool skinned = false;  // the mesh follows the skin's bones
    };
    struct Track {
        enum class Path { Position, Rotation, Scale };
        int node = -1;
        Path path = Path::Rotation;
        std::vector<float> times;           // seconds, rising
        std::vector<Quaternion> rotations;  // one per time (Rotation)
        std::vector<Vector3> vectors;       // one per time (Position, Scale)
    };
    struct Clip {
        std::string name;
        float length = 0.0f;
        std::vector<Track> tracks;
    };

    std::vector<Node> nodes;  // parents before children
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<int> bones;  // node of each bone, in the order the meshes' bone weights use
    std::vector<Matrix4x4> bindPoses;  // per bone: model space to the bone's rest space
    std::vector<Clip> clips;

    int FindNode(std::string_view name) const;
    const Clip* FindClip(std::string_view name) const;
    // The path of a node from the top of the tree ("Armature/root/spine05").
    std::string NodePath(int node) const;

    // Reads a binary glTF file's bytes. The error names what is wrong; nothing outside the
    // bytes is ever read (a buffer or image by file name is refused).
    static Result<ModelFile> Parse(std::span<const std::uint8_t> bytes);
    // Reads a model file from disk (bounded by MaxBytes).
    static Result<ModelFile> Load(const std::string& path);
};

}  // namespace Engine
