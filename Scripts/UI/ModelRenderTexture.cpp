/*
 * Builds a preview in one go and tears it down in one go. Render creates the texture, copies the
 * studio and the subject, poses the subject and aims the studio camera at the texture; Release
 * undoes this. The rendered flag links the two: while it is set, another Render returns at once.
 * Start renders by itself when autoRender is on, Update drops a preview whose hook is transparent,
 * and LateUpdate carries out a requested layer change.
 */
#include "Scripts/UI/ModelRenderTexture.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/World/Player.h"
#include "engine/Core/HandleCodec.h"

using Engine::Quaternion;
using Engine::Vector3;

void ModelRenderTexture::Reflect(Engine::TypeBuilder<ModelRenderTexture>& t) {
    t.Field("subjectTemplate", &ModelRenderTexture::subjectTemplate)
        .Field("miniStudioTemplate", &ModelRenderTexture::miniStudioTemplate)
        .Field("width", &ModelRenderTexture::width)
        .Field("height", &ModelRenderTexture::height)
        .Field("depth", &ModelRenderTexture::depth)
        .Field("orthographicSizeOverride", &ModelRenderTexture::orthographicSizeOverride)
        .Field("autoRender", &ModelRenderTexture::autoRender)
        .Field("defaultSubjectPosition", &ModelRenderTexture::defaultSubjectPosition)
        .Field("defaultSubjectRotation", &ModelRenderTexture::defaultSubjectRotation)
        .Field("doNotDestroy", &ModelRenderTexture::doNotDestroy)
        .Field("localOffset", &ModelRenderTexture::localOffset)
        .Field("rotationOffset", &ModelRenderTexture::rotationOffset);
}

Player* ModelRenderTexture::SubjectPlayer() const {
    Engine::GameObject* shown = subject.Get();
    return shown != nullptr ? shown->GetComponent<Player>().Get() : nullptr;
}

// Looked up afresh through the studio handle at each call, so no camera pointer is kept that could
// outlive the studio.
Engine::Camera* ModelRenderTexture::Camera() const {
    const Engine::GameObject* root = studio.Get();
    if (root == nullptr)
        return nullptr;
    Engine::Transform* camera = root->transform.Find("Camera");
    return camera != nullptr ? camera->gameObject->GetComponent<Engine::Camera>().Get() : nullptr;
}

void ModelRenderTexture::Render(const Vector3& offset, Engine::CanvasGroup* hookCg) {
    if (rendered || !subjectTemplate || !miniStudioTemplate)
        return;
    auto& scenes = Engine::Runtime::Current().Scenes();
    rawImage = GetComponent<Engine::RawImage>();
    try {
        // A failure here is logged and leaves rendered false with no studio made, so a later
        // Render can try again.
        renderTexture = std::make_shared<Engine::RenderTexture>(width, height, depth);
    } catch (const std::exception& e) {
        Engine::Log::Error("{}: preview texture {} x {}: {}", gameObject->name, width, height,
                           e.what());
        return;
    }
    renderTexture->Create();
    if (rawImage) {
        rawImage->texture = renderTexture;
        rawImage->SetEnabled(true);
    }

    studio = scenes.Instantiate(*miniStudioTemplate);
    if (!studio) {
        // Gives back the texture created above; rendered is still false at this point.
        Release();
        return;
    }
    studio->transform.SetPositionAndRotation(Vector3::zero, Quaternion::identity);
    studio->transform.Translate(offset, true);
    Engine::Transform* subjectPoint = studio->transform.Find("Subject");
    Engine::Transform* cameraPoint = studio->transform.Find("Camera");
    const Vector3 s =
        subjectPoint != nullptr ? subjectPoint->Position() : studio->transform.Position();
    // Without a "Camera" point the viewpoint is taken one unit behind the subject. Then s - c is
    // the forward axis, LookRotation gives no turn, and the template's own rotation remains.
    const Vector3 c = cameraPoint != nullptr ? cameraPoint->Position() : s - Vector3::forward;

    const Engine::Transform& model = subjectTemplate->transform;
    Quaternion rotation = model.LocalRotation();
    // Turns the subject's forward axis along the line of sight, with the template's rotation
    // applied first. Equal points give no direction to look along, so the template's rotation is
    // used alone.
    if (!defaultSubjectRotation && s != c)
        rotation = Quaternion::LookRotation(s - c) * model.LocalRotation();
    rotation = Quaternion::Euler(rotation.eulerAngles() + rotationOffset);
    // Relative to the "Subject" point, or to the studio root if there is none.
    const Vector3 position =
        (defaultSubjectPosition ? model.LocalPosition() : Vector3::zero) + localOffset;

    subject = scenes.Instantiate(*subjectTemplate);
    if (subject) {
        UpdateSubjectLayers();
        subject->transform.SetParent(subjectPoint != nullptr ? subjectPoint : &studio->transform,
                                     false);
        subject->transform.SetLocalPosition(position);
        subject->transform.SetLocalRotation(rotation);
    }
    if (Engine::Camera* camera = Camera()) {
        camera->targetTexture = renderTexture;
        // Zero keeps the size set in the studio.
        if (orthographicSizeOverride != 0.0f)
            camera->orthographicSize = orthographicSizeOverride;
    }
    rendered = true;
    lastRender = static_cast<float>(Engine::Time::TimeSinceStart());
    hook = hookCg != nullptr ? hookCg->SelfAs<Engine::CanvasGroup>()
                             : Engine::Handle<Engine::CanvasGroup>{};
    // Sent last, so that a receiver finds the camera, texture, subject and hook already set.
    studio->SendMessage("OnRenderMRT", this);
}

void ModelRenderTexture::ReRender(const Vector3& offset, Engine::CanvasGroup* hookCg) {
    // Without this, Render would see rendered still set and do nothing.
    Release();
    Render(offset, hookCg);
}

void ModelRenderTexture::Release() {
    if (Engine::GameObject* root = studio.Get()) {
        // The camera is found through the studio, so it must let go of the texture before the
        // studio is destroyed and its handle cleared. A repeated Release finds empty handles and
        // only resets the flag.
        if (Engine::Camera* camera = Camera())
            camera->targetTexture = nullptr;
        Engine::Runtime::Current().Destroy(*root);
    }
    studio = {};
    subject = {};
    if (renderTexture) {
        renderTexture->Release();
        renderTexture.reset();
    }
    rendered = false;
}

void ModelRenderTexture::UpdateSubjectLayers() {
    if (Engine::GameObject* s = subject.Get())
        Vendor::SetLayerRecursively(*s, PreviewLayer);
}

void ModelRenderTexture::Start() {
    if (subjectTemplate && miniStudioTemplate && autoRender)
        Render();
}

void ModelRenderTexture::Update() {
    if (!rendered || doNotDestroy)
        return;
    const Engine::CanvasGroup* group = hook.Get();
    const float now = static_cast<float>(Engine::Time::TimeSinceStart());
    // The second is counted from the last render, not from the hiding: a preview ten seconds old
    // goes in the first frame its hook has alpha 0, while a new one outlasts a screen that is
    // still transparent. Without a hook nothing is released here.
    if (group != nullptr && group->alpha <= 0.0f && now - lastRender > 1.0f)
        Release();
}

void ModelRenderTexture::LateUpdate() {
    // The request stays pending until there is a subject, and several requests in one frame cost
    // one walk of the tree.
    if (updateSubjectLayers && subject) {
        UpdateSubjectLayers();
        updateSubjectLayers = false;
    }
}

void ModelRenderTexture::OnDestroy() {
    // The studio is not parented to this object, so it would otherwise stay in the world.
    Release();
}

TAVRIN_REGISTER_COMPONENT(ModelRenderTexture);
