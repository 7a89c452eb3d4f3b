/*
 * Checks the heights, colours and placement of a graph's mesh, who destroys the route it shows,
 * and whether the graphs in the content layouts fit their rectangles. The profile tests share one
 * fixture: they build a route with known heights, hand it to SetSpline, step the runtime and then
 * read the vertices. A probe on each route's object counts destructions through a static, which
 * outlives the objects. The layout test does without the fixture and loads each content file into
 * a runtime of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/UI/ElevationProfileGraph.h"
#include "engine/Engine.h"
#include "engine/Services/ContentIndex.h"
#include "engine/UI/UI.h"

using namespace Engine;

namespace {

// Sits on the route's object, not on the graph's, so the count tells how many routes have gone. It
// is static because the component itself no longer exists when a test reads it.
struct Probe : Component {
    TAVRIN_COMPONENT(Probe, Component)
public:
    static inline int destroyed = 0;

protected:
    void OnDestroy() override { ++destroyed; }
};
TAVRIN_REGISTER_COMPONENT(Probe);

// Holds one graph of 500 by 400 under a canvas. The expected numbers in the tests depend on that
// size: the last column's x of 495, for example, is 99/100 of 500.
struct Graph : ::testing::Test {
    Runtime runtime;
    Handle<ElevationProfileGraph> graph;

    void SetUp() override {
        auto canvas = runtime.CreateObject("Canvas");
        RectTransform::Ensure(*canvas);
        canvas->AddComponent<Canvas>();
        auto object = runtime.CreateObject("Graph", &canvas->transform);
        RectTransform::Ensure(*object).sizeDelta = {500, 400};
        graph = object->AddComponent<ElevationProfileGraph>();
    }

    // A straight route 1000 long along z through the given heights, evenly spaced.
    Handle<GameSpline> Route(const std::vector<float>& heights) {
        // The object belongs to the graph once it is passed to SetSpline; tests that do so need
        // not clean it up.
        auto object = runtime.CreateObject("Route");
        object->AddComponent<Probe>();
        auto spline = object->AddComponent<GameSpline>();
        // Linear keeps the height between two points on a straight line, so the expected values
        // can be worked out by hand.
        spline->GetSpline().SetInterpolation(SplineInterpolation::Linear);
        for (std::size_t i = 0; i < heights.size(); ++i) {
            // Three heights give z = 0, 500 and 1000. A single height would divide by zero, so it
            // is put at 0.
            const float z = heights.size() > 1 ? 1000.0f * i / (heights.size() - 1) : 0.0f;
            spline->GetSpline().AddPoint({0, heights[i], z});
        }
        spline->RefreshSpline();
        return spline;
    }

    // Each column has three consecutive vertices and the third is the top one: column 99 reads
    // index 299, the last of 300.
    float TopY(int column) const {
        return graph->Vertices()[static_cast<std::size_t>(column * 3 + 2)].position.y;
    }
};

TEST_F(Graph, DrawsKnownProfiles) {
    struct Case {
        const char* what;
        std::vector<float> heights;
        float first, last, range;
    };
    // The lowest point is drawn at 320 and a full range adds 100, so the ramp ends at 420. A flat
    // route or a single point has no height difference and still gets a range of 20, which keeps
    // it on the 320 line.
    const Case cases[] = {
        {"flat", {50, 50, 50}, 320, 320, 20},
        {"a 10 % ramp", {0, 100}, 320, 420, 100},
        {"one point", {75}, 320, 320, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graph->SetSpline(Route(c.heights), true, false);
        runtime.Step();
        // Has to stop the test on failure, because TopY(99) indexes the vector without a check.
        ASSERT_EQ(graph->Vertices().size(), 300u);
        EXPECT_FLOAT_EQ(graph->elevationRange, c.range);
        EXPECT_NEAR(TopY(0), c.first, 1e-3f);
        EXPECT_NEAR(TopY(99), c.last, 1e-3f);
        for (const auto& v : graph->Vertices()) {
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
            ASSERT_TRUE(std::isfinite(v.color.r));
        }
        EXPECT_NEAR(graph->GetGraphYAt(1.0f), c.last, 1e-3f);
        // 100 columns leave 99 gaps, and each gap takes 12 entries: two quads, one above the
        // other, of two triangles each.
        EXPECT_EQ(graph->Triangles().size(), 99u * 12u);
        // The last column stands at 99/100 of the width.
        EXPECT_NEAR(graph->Vertices().back().position.x, 500.0f * 99 / 100, 1e-2f);
    }
}

// The drawn mesh stands on the rectangle's bottom left corner whatever the pivot, where the
// markers placed with GetGraphYAt stand (a centred pivot once drew it from the middle up).
TEST_F(Graph, TheMeshStandsOnTheRectanglesBottomLeftWhateverThePivot) {
    for (const Vector2 pivot : {Vector2(0, 0), Vector2(0.5f, 0.5f), Vector2(0, 1), Vector2(1, 1)}) {
        // Gives each pivot a label of its own: 0, 5.5, 1 and 11.
        SCOPED_TRACE(pivot.x * 10 + pivot.y);
        RectTransform& rt = *graph->GetRectTransform();
        rt.pivot = pivot;
        graph->SetSpline(Route({0, 100}), true, false);
        runtime.Step();
        std::vector<UIVertex> mesh;
        graph->PopulateMesh(mesh);
        ASSERT_FALSE(mesh.empty());
        const Rect local = rt.LocalRect();
        // The starting values lie far outside the graph, so the first vertex replaces them.
        float left = 1e9f, bottom = 1e9f, top = -1e9f;
        for (const UIVertex& v : mesh) {
            left = std::min(left, v.position.x);
            bottom = std::min(bottom, v.position.y);
            top = std::max(top, v.position.y);
        }
        EXPECT_NEAR(left, local.x, 1e-3f);
        EXPECT_NEAR(bottom, local.y, 1e-3f);
        // The difference cancels the pivot's offset, which leaves a height above the bottom edge,
        // the same measure GetGraphYAt uses.
        EXPECT_NEAR(top - bottom, graph->GetGraphYAt(1.0f), 1e-3f) << "the top is the route's end";
    }
}

// Every graph the layouts hold draws its profile inside its rectangle, above a base band
// of at most half its height, in colours of its own (a new gradient is plain white, and a
// base band taller than the graph drew a white block).
TEST(ElevationProfileLayouts, EveryGraphFitsItsRectangleAndHasColours) {
    const std::filesystem::path content = ContentIndex::DefaultRoot();
    int graphs = 0;
    for (const char* folder : {"scenes", "templates"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(content / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json" ||
                entry.path().string().find("_Terrain_") != std::string::npos)
                continue;
            const std::string name = entry.path().stem().string();
            SCOPED_TRACE(name);
            // A new runtime for each file keeps the search below from finding graphs of the file
            // before.
            Runtime runtime;
            runtime.Scenes().IndexContentFolder(content);
            ASSERT_TRUE(std::string(folder) == "scenes"
                            ? runtime.Scenes().LoadScene(name)
                            : static_cast<bool>(runtime.Scenes().Instantiate(name)));
            for (const auto& g : runtime.FindObjectsOfType<ElevationProfileGraph>(true)) {
                SCOPED_TRACE(g->transform->Path());
                const float height = g->GetRectTransform()->sizeDelta.y;
                // A graph 400 high may spend at most 200 on its base band.
                EXPECT_LE(g->baseElevation + g->bottomPadding, height * 0.5f) << "base band";
                EXPECT_LE(g->ElevationScale() + g->baseElevation + g->bottomPadding, height)
                    << "the highest point";
                const auto& keys = g->gradient.colorKeys();
                // One key that is not white is enough; a gradient without keys fails too.
                EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [](const GradientColorKey& k) {
                    return k.color != Color::white;
                })) << "plain white";
                ++graphs;
            }
        }
    }
    // Without this the test would pass if the folders held no graphs at all.
    EXPECT_GT(graphs, 5);
}

// The same ramp as above with the last argument set: the 420 end moves to column 0, and
// GetGraphYAt has to follow so that markers stay on the line.
TEST_F(Graph, ReversedDrawsTheEndFirst) {
    graph->SetSpline(Route({0, 100}), true, true);
    runtime.Step();
    EXPECT_NEAR(TopY(0), 420.0f, 1e-3f);
    EXPECT_NEAR(TopY(99), 320.0f, 1e-3f);
    EXPECT_NEAR(graph->GetGraphYAt(0.0f), 420.0f, 1e-3f) << "position 0 is the route's end";
}

TEST_F(Graph, ZeroSpansNeverGiveNaN) {
    struct Case {
        float resolution;
        float minimumElevation;
        float height;  // of the graphic: 300 makes the elevation scale 0
    };
    // The route is flat, so its own height span is zero in each case. On top of that come a single
    // column, no minimum range, no elevation scale, and a resolution of zero or below; the last
    // case combines all three kinds.
    const Case cases[] = {{1, 20, 400}, {100, 0, 400}, {100, 20, 300}, {0, 20, 400}, {-5, 0, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        graph->resolution = c.resolution;
        graph->minimumElevation = c.minimumElevation;
        graph->GetRectTransform()->sizeDelta.y = c.height;
        graph->SetSpline(Route({10, 10}), true, false);
        runtime.Step();
        for (const auto& v : graph->Vertices()) {
            EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
            EXPECT_TRUE(std::isfinite(v.color.r) && std::isfinite(v.color.a));
        }
        // Checked apart from the vertices, since the loop above proves nothing when a resolution
        // yields none.
        EXPECT_TRUE(std::isfinite(graph->GetGraphYAt(0.5f)));
    }
}

TEST_F(Graph, DestroysTheSplineItShowedOnce) {
    // The counter is shared by the whole process, and routes of earlier tests may have raised it.
    Probe::destroyed = 0;
    auto first = Route({0, 10});
    graph->SetSpline(first);
    // The caller destroys it too, in the same frame.
    runtime.Destroy(*first->gameObject);
    // Replacing the route makes the graph destroy the first one, which the caller has already
    // destroyed. The count must still end at 1.
    graph->SetSpline(Route({0, 20}), true);
    runtime.Step();
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_FALSE(first);
    graph->DestroySpline();
    // The second call finds no spline and must not count again.
    graph->DestroySpline();
    runtime.Step();
    EXPECT_EQ(Probe::destroyed, 2);
    EXPECT_TRUE(graph->Vertices().empty()) << "no spline, empty graph";
    auto kept = Route({0, 5});
    graph->SetSpline(kept, false);
    // The graph handle is dead from here on, so nothing after this line may use it.
    runtime.DestroyImmediate(*graph->gameObject);
    runtime.Step();
    EXPECT_EQ(Probe::destroyed, 3) << "a graph destroyed takes its spline with it";
}

}  // namespace
