#pragma once

#include <memory>

#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/RenderTexture.h"
#include "engine/UI/UI.h"

class Player;

// A live 3D preview inside a flat screen: a private copy of a studio (a root with a
// "Subject" point and a "Camera") placed somewhere in the world, a copy of the subject in
// it, and the studio camera rendering into a texture that the raw image on this object
// shows. A preview dies about a second after its screen (the hook) is hidden.
class ModelRenderTexture : public Engine::Component {
    TAVRIN_COMPONENT(ModelRenderTexture, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<ModelRenderTexture>& t);
    // The layer the studio camera draws and the main cameras do not.
    static constexpr int PreviewLayer = 6;

    Engine::Handle<Engine::GameObject> subjectTemplate;
    Engine::Handle<Engine::GameObject> miniStudioTemplate;
    int width = 256;
    int height = 256;
    int depth = 16;
    float orthographicSizeOverride = 0.0f;
    bool autoRender = true;
    bool defaultSubjectPosition = false;
    bool defaultSubjectRotation = false;
    bool doNotDestroy = false;
    Engine::Vector3 localOffset;
    Engine::Vector3 rotationOffset;
    Engine::Handle<Engine::RawImage> rawImage;
    std::shared_ptr<Engine::RenderTexture> renderTexture;
    Engine::Handle<Engine::GameObject> studio;
    Engine::Handle<Engine::GameObject> subject;
    bool rendered = false;
    Engine::Handle<Engine::CanvasGroup> hook;
    float lastRender = 0.0f;
    bool updateSubjectLayers = false;

    void Render() { Render(Engine::Vector3::zero, nullptr); }
    void Render(const Engine::Vector3& offset, Engine::CanvasGroup* hookCg);
    void ReRender(const Engine::Vector3& offset, Engine::CanvasGroup* hookCg);
    void Release();

    Engine::GameObject* Subject() const { return subject.Get(); }
    Engine::GameObject* GetSubject() const { return Subject(); }
    // The rider root component on the subject, or nullptr.
    Player* SubjectPlayer() const;
    // The camera of the studio's child "Camera", or nullptr.
    Engine::Camera* Camera() const;
    Engine::Camera* GetCamera() const { return Camera(); }
    void TriggerUpdateSubjectLayers() { updateSubjectLayers = true; }
    void UpdateSubjectLayers();

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
};
