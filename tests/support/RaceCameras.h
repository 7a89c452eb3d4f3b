#pragma once

#include <string>

#include "Scripts/Presentation/CameraManager.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"

// A race camera: the object `name` under a root object `root`, registered with the manager.
inline Engine::Handle<Engine::Camera> AddRaceCamera(Engine::Runtime& runtime,
                                                    CameraManager& cameras, const std::string& root,
                                                    const std::string& name) {
    auto parent = runtime.CreateObject(root);
    auto object = runtime.CreateObject(name, &parent->transform);
    Engine::Handle<Engine::Camera> camera = object->AddComponent<Engine::Camera>();
    cameras.AddCamera(camera, false);
    return camera;
}

// The active camera's object name; "none" without one.
inline std::string ActiveCameraName(const CameraManager& cameras) {
    const Engine::Camera* active = cameras.activeCamera.Get();
    return active ? active->gameObject->name : "none";
}
