#pragma once

#include <string>
#include <vector>

#include "engine/Physics/Collider.h"
#include "engine/Physics/HeightGrid.h"

namespace Engine {

// Ground given as a grid of heights whose first sample lies at the object's position, the
// grid running along the object's +x and +z. The heights come from a 16-bit height file of
// the content folder "terrain" (by name, with its sample counts and height range) or, for
// small grids, straight from the field `heights`. Grid() is the same data for drawing.
class HeightFieldCollider : public Collider {
    TAVRIN_COMPONENT(HeightFieldCollider, Collider)
public:
    static constexpr const char* ContentCategory = "terrain";
    static void Reflect(TypeBuilder<HeightFieldCollider>& t);

    std::string heightMap;
    int width = 0;
    int depth = 0;
    float spacing = 1.0f;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    std::vector<float> heights;

    const HeightGrid& Grid() const { return grid; }
    // Replaces the grid (and the shape, when live).
    void SetGrid(HeightGrid value);
    // The ground height under a world (x, z) by bilinear interpolation of the grid, for an
    // unrotated, unscaled terrain object.
    float SampleHeight(float worldX, float worldZ) const;

protected:
    void Awake() override;
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) override;
    Vector3 LocalShapeOrigin() const override;

private:
    void LoadGrid();
    HeightGrid grid;
    float gridMin = 0.0f, gridMax = 0.0f;
};

}  // namespace Engine
