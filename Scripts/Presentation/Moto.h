#pragma once

#include "Scripts/Presentation/ConvoyVehicle.h"
#include "engine/Engine.h"

namespace Engine {
class Camera;
}

// A television motorbike of the convoy: ahead of its bunch's first rider or behind its last,
// tagDistanceBase + motoSeparation x MotoNumber away (more on descents), beside the riders'
// line at its road offset. Its camera keeps the rider's head in frame and zooms with the
// distance. With riders within ridersNearSphereRadius it pulls out to the road's edge; when
// its rider comes near the finish while its camera is on air it hands over to the finish
// line camera; it leaves the race once its rider has finished.
class Moto : public ConvoyVehicle {
    TAVRIN_COMPONENT(Moto, ConvoyVehicle)
public:
    static void Reflect(Engine::TypeBuilder<Moto>& t);
    static constexpr double TagEverySeconds = 3;
    static constexpr double RearStartDelay = 10;
    static constexpr float HandOverToFinish = 50;
    static constexpr float RelocatingFov = 40;
    static constexpr float AimReach = 200;
    static constexpr const char* PivotChild = "CameraPivot";
    // The looping clip of the camera operator's zoom and hand: it works lensLimit in and out
    // and sways the camera a little on its pivot.
    static constexpr const char* ZoomClip = "MotoCameraZoomLoop";

    int MotoNumber = 0;
    float motoSeparation = 8.0f;
    Engine::Handle<Engine::Camera> motoCamera;  // under the pivot (template data)
    bool frontMoto = false;
    float tvChance = 0.0f;  // chance of being picked by the television director
    float lensLimit = 50;
    float cameraZoomSpeed = 0.5f;
    bool startingOffMoto = false;

    Moto() { reservePosition = {3, 0, 0}; }

    bool IsFront() const override { return frontMoto; }
    float TagDistance() const override;
    bool IsRelocating() const { return speedOffset != 0 || ridersNear; }

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    double TagEvery() const override { return TagEverySeconds; }
    float SpeedEase() const override { return 0.6f; }
    Engine::Vector3 WantedRoadOffset() const override;
    float RoadOffsetLerpSpeed() const override { return IsRelocating() || Finished() ? 5 : 0.5f; }
    bool SnapToGround() const override;
    void OnNewTag() override;
    bool OnAir() const override;

private:
    Engine::Routine StartOffMoto();
    void Zoom(float deltaTime);
    void Aim(float deltaTime);
};
