// mapbake: bakes what a map's scene keeps from its road splines, the way the map editor
// would save it: the road point graph ("AllPoints" and "Graphs") and the terrain tiles (one
// height file and a regular and an imposter scene per tile, and the "Terrain Streaming"
// object that streams them).
//
//   mapbake <content folder> <map scene name>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "MapTerrain.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineMaker.h"
#include "engine/Engine.h"
#include "engine/Graph/GraphManager.h"
#include "engine/Physics/HeightFieldCollider.h"

namespace {

// Has to stay a whole multiple of Spacing, or the last sample of a tile would fall short of its
// far border.
constexpr float TileSize = 256.0f;
constexpr float Spacing = 4.0f;
// Ground kept around the outermost control points. It exceeds the shoulder, the blend and half a
// default road together (6 + 60 + 3 = 69), which leaves room for the hills to take over.
constexpr float Margin = 128.0f;
constexpr float SampleStep = 0.5f;
constexpr float GraphMaxDistance = 22.0f;
constexpr float DefaultRoadWidth = 6.0f;

using json = nlohmann::ordered_json;

json Vec(const Engine::Vector3& v) {
    return json::array({v.x, v.y, v.z});
}

// Binary mode keeps the line ends the same on every platform, so a bake's text doesn't vary with
// the system.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text << "\n";
}

// Turns each road spline of the loaded scene into a sampled centre line. The first control point's
// width stands for the whole road; a spline without control points, or with a width that isn't
// positive, gets the default.
std::vector<MapTerrain::RoadLine> RoadLines(Engine::Runtime& runtime) {
    std::vector<MapTerrain::RoadLine> lines;
    for (const auto& spline : runtime.FindObjectsOfType<GameSpline>()) {
        MapTerrain::RoadLine line;
        const float width =
            spline->ControlPointCount() > 0 && spline->ControlPoint(0)->RoadWidth > 0
                ? spline->ControlPoint(0)->RoadWidth
                : DefaultRoadWidth;
        line.halfWidth = width * 0.5f;
        const Engine::Spline& s = spline->GetSpline();
        for (float d = 0.0f; d < s.Length(); d += SampleStep)
            line.points.push_back(s.PositionAtDistance(d));
        // The loop stops short of the end, so the end point is added by itself: a length of 1.2
        // gives samples at 0, 0.5, 1.0 and 1.2.
        line.points.push_back(s.PositionAtDistance(s.Length()));
        lines.push_back(std::move(line));
    }
    return lines;
}

// Builds the two scene objects of the graph. The nodes become children of AllPoints in index
// order, and the manager's root refers to that object by name, so the two names have to match.
json PointGraphObjects(const Engine::ObjectPointGraph& graph) {
    json nodes = json::array();
    for (int i = 0; i < graph.NodeCount(); ++i) {
        const Engine::GameObject* node = graph.NodeObject(i).Get();
        nodes.push_back({{"name", node->name},
                         {"tag", node->tag},
                         {"position", Vec(node->transform.LocalPosition())}});
    }
    return json::array({{{"name", "AllPoints"}, {"children", nodes}},
                        {{"name", "Graphs"},
                         {"components",
                          {{{"type", "GraphManager"},
                            {"fields",
                             {{"graphs",
                               {{{"root", {{"ref", "AllPoints"}}},
                                 {"maxDistance", graph.maxDistance},
                                 {"connections", graph.Connections()}}}}}}},
                           {{"type", "PointGraphManager"}}}}}});
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* usage =
        "usage: mapbake <content folder> <map scene name>\n"
        "  bakes the map's road point graph and terrain tiles from its roads into the\n"
        "  scene <content folder>/scenes/<map scene name>.json and its terrain files\n"
        "  --help               print this and exit\n"
        "environment:\n"
        "  TAVRIN_LOG_QUIET=1   no log output\n";
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    // Wrong usage exits with 2, while a bake that can't go on exits with 1.
    if (argc != 3 || std::string_view(argv[1]).starts_with("--")) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::filesystem::path content = argv[1];
    const std::string map = argv[2];
    const std::filesystem::path sceneFile = content / "scenes" / (map + ".json");
    std::ifstream in(sceneFile);
    if (!in) {
        std::fprintf(stderr, "no scene file %s\n", sceneFile.c_str());
        return 1;
    }
    json document = json::parse(in);
    // The baked objects are made again from scratch.
    const std::set<std::string> baked{"AllPoints", "Graphs", "Terrain Streaming", "Terrain Eye"};
    // Filtered before the scene is loaded, so an earlier bake's objects neither reach the runtime
    // nor pile up in the saved file. Objects without a name are kept.
    json kept = json::array();
    for (const json& object : document["objects"])
        if (!baked.contains(object.value("name", "")))
            kept.push_back(object);
    document["objects"] = kept;

    Engine::Runtime runtime;
    // The content's templates, for the objects a map places from them (the podium point).
    runtime.Scenes().IndexContentFolder(content);
    // The document is an ordered json, so that saving keeps the order of its keys; going through
    // text turns it into the plain json handed over here.
    runtime.Scenes().RegisterSceneData(map, nlohmann::json::parse(document.dump()),
                                       sceneFile.string());
    if (!runtime.Scenes().LoadScene(map))
        return 1;

    // The road point graph.
    auto graphs = runtime.CreateObject("Graphs");
    auto manager = graphs->AddComponent<Engine::GraphManager>();
    manager->graphs.push_back(std::make_shared<Engine::ObjectPointGraph>());
    manager->graphs.back()->maxDistance = GraphMaxDistance;
    const auto graph = SplineMaker::CreatePointGraphFromRouteSplines();
    if (!graph)
        return 1;
    for (json& object : PointGraphObjects(*graph))
        document["objects"].push_back(object);

    // The terrain.
    const MapTerrain terrain(RoadLines(runtime));
    // Starts inside out, so the first control point sets both ends of each range.
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (const auto& spline : runtime.FindObjectsOfType<GameSpline>()) {
        for (int i = 0; i < spline->ControlPointCount(); ++i) {
            const Engine::Vector3 p = spline->ControlPoint(i)->ThreadSafePosition();
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
    }
    // Tile corners sit on whole multiples of the tile size, and floor also rounds negative values
    // downward. With minX 100 the corner is floor(-28 / 256) * 256 = -256; with maxX 500 the count
    // is ceil(884 / 256) = 4 tiles, reaching to 768.
    const float x0 = std::floor((minX - Margin) / TileSize) * TileSize;
    const float z0 = std::floor((minZ - Margin) / TileSize) * TileSize;
    const int tilesX = static_cast<int>(std::ceil((maxX + Margin - x0) / TileSize));
    const int tilesZ = static_cast<int>(std::ceil((maxZ + Margin - z0) / TileSize));
    // One more than the intervals, 256 / 4 + 1 = 65, so neighbouring tiles both hold the samples
    // on their common border.
    const int samples = static_cast<int>(TileSize / Spacing) + 1;

    // All grids are computed before any is written, because the tiles share one height range and
    // it's known only after the last of them.
    std::vector<Engine::HeightGrid> grids;
    float low = 1e30f, high = -1e30f;
    for (int tz = 0; tz < tilesZ; ++tz) {
        for (int tx = 0; tx < tilesX; ++tx) {
            grids.push_back(
                terrain.Heights(x0 + tx * TileSize, z0 + tz * TileSize, samples, samples, Spacing));
            low = std::min(low, grids.back().MinHeight());
            high = std::max(high, grids.back().MaxHeight());
        }
    }
    // Widened to whole numbers with one to spare, so even level ground has a range above zero: 3.4
    // to 27.2 becomes 2 to 29.
    low = std::floor(low) - 1.0f;
    high = std::ceil(high) + 1.0f;

    const std::filesystem::path heightFolder =
        content / Engine::HeightFieldCollider::ContentCategory;
    std::filesystem::create_directories(heightFolder);
    json tiles = json::array();
    for (int tz = 0; tz < tilesZ; ++tz) {
        for (int tx = 0; tx < tilesX; ++tx) {
            // The id ties a tile together: it names the height file, the collider's height map,
            // both scenes and the streaming entry.
            const std::string id =
                map + "_Terrain_" + std::to_string(tx) + "_" + std::to_string(tz);
            // Same order as the grids were pushed, x fastest: with 4 tiles across, tile (1, 2) is
            // grid 2 * 4 + 1 = 9.
            const Engine::HeightGrid& grid = grids[static_cast<std::size_t>(tz * tilesX + tx)];
            const auto bytes = grid.ToRaw16(low, high);
            std::ofstream(heightFolder / (id + ".r16"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            const Engine::Vector3 origin(x0 + tx * TileSize, 0.0f, z0 + tz * TileSize);
            // The range and sample counts have to be those the raw file was written with, since
            // the file gets only the 16-bit values.
            const json collider = {{"type", "HeightFieldCollider"},
                                   {"fields",
                                    {{"heightMap", id},
                                     {"width", samples},
                                     {"depth", samples},
                                     {"spacing", Spacing},
                                     {"minHeight", low},
                                     {"maxHeight", high}}}};
            const json terrainMesh = {{"type", "TerrainMesh"}};
            // Both scenes collide alike, so physics does not depend on the detail shown.
            for (const auto& [scene, object] :
                 {std::pair{id, "Terrain"}, std::pair{id + "_Imposter", "TerrainImposter"}}) {
                const json tileScene = {{"objects",
                                         {{{"name", std::string(object) + "_" + std::to_string(tx) +
                                                        "_" + std::to_string(tz)},
                                           {"position", Vec(origin)},
                                           {"components", {collider, terrainMesh}}}}}};
                WriteText(content / "scenes" / (scene + ".json"), tileScene.dump(1));
            }
            // The box is centred on the tile's own heights with one unit to spare above and below,
            // so it's never flat: heights 10 to 30 give a centre of 20 and a size of 22, from 9 to
            // 31.
            const float midY = (grid.MinHeight() + grid.MaxHeight()) * 0.5f;
            const float sizeY = grid.MaxHeight() - grid.MinHeight() + 2.0f;
            tiles.push_back(
                {{"regularSceneName", id},
                 {"imposterSceneName", id + "_Imposter"},
                 {"boundsCenter", Vec(origin + Engine::Vector3(TileSize / 2, midY, TileSize / 2))},
                 {"boundsSize", Vec({TileSize, sizeY, TileSize})}});
        }
    }
    // The streaming object below refers to this one by name. Both names are in the baked set, so
    // the next bake replaces them.
    document["objects"].push_back(
        {{"name", "Terrain Eye"}, {"components", {{{"type", "TerrainEye"}}}}});
    document["objects"].push_back({{"name", "Terrain Streaming"},
                                   {"components",
                                    {{{"type", "TerrainStreaming"},
                                      {"fields",
                                       {{"terrainEye", {{"ref", "Terrain Eye"}}},
                                        {"regularLoadingRange", 300.0},
                                        {"imposterLoadingRange", 800.0},
                                        {"maxRegularPerQuality", {1, 2, 4, 6, 9, 12}},
                                        {"streamableTerrains", tiles}}}}}}});
    // The scene is overwritten last, after the tile files; the early returns above leave it as it
    // was.
    WriteText(sceneFile, document.dump(1));
    std::printf(
        "%s: %d graph nodes, %d x %d terrain tiles of %d x %d samples, heights %.0f..%.0f\n",
        map.c_str(), graph->NodeCount(), tilesX, tilesZ, samples, samples, low, high);
    return 0;
}
