#pragma once

#include <vector>

#include "Scripts/Routes/GameSpline.h"
#include "engine/Curves/Gradient.h"
#include "engine/Engine.h"
#include "engine/UI/Graphic.h"

// The height profile of a route spline drawn as a coloured band: a solid base band and
// above it the profile, coloured by relative height. The graph owns the spline it shows.
// Its mesh is rebuilt at the end of a frame in which the spline, direction or size changed,
// the same headless and in a window, and GetGraphYAt reads the values of the last build.
class ElevationProfileGraph : public Engine::Graphic {
    TAVRIN_COMPONENT(ElevationProfileGraph, Engine::Graphic)
public:
    static void Reflect(Engine::TypeBuilder<ElevationProfileGraph>& t);

    Engine::Handle<GameSpline> spline;
    float bottomPadding = 20.0f;
    float lowestElevation = 0.0f;
    float elevationRange = 0.0f;
    bool isReverse = false;
    float resolution = 100.0f;
    float minimumElevation = 20.0f;
    float baseElevation = 300.0f;
    Engine::Gradient gradient;
    bool rectWidthMode = false;

    // Samples are capped, whatever the data says.
    static constexpr int MaximumResolution = 4096;

    float Width() const;
    float WidthScale() const;
    float ElevationScale() const;
    float PaddingY() const { return bottomPadding; }

    void SetSpline(Engine::Handle<GameSpline> newSpline, bool destroyExisting = true,
                   bool reverse = false);
    void DestroySpline();
    float GetGraphYAt(float normalizedT) const;
    void SetVerticesDirty() { dirty = true; }

    // Builds the mesh now (the end of the frame does it when needed).
    void Rebuild();
    // The mesh as built, measured from the rectangle's bottom left corner (as GetGraphYAt);
    // PopulateMesh hands it out in the graphic's local space.
    const std::vector<Engine::UIVertex>& Vertices() const { return vertices; }
    const std::vector<int>& Triangles() const { return triangles; }
    void PopulateMesh(std::vector<Engine::UIVertex>& out) const override;

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    float SampleHeight(int i, int n) const;

    std::vector<Engine::UIVertex> vertices;
    std::vector<int> triangles;
    bool dirty = true;
    Engine::Vector2 builtSize{-1.0f, -1.0f};
};
