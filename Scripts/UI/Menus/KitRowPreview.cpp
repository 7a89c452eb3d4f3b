#include "Scripts/UI/Menus/KitRowPreview.h"

#include "Scripts/Content/Kit.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Presentation/BikeWheels.h"
#include "Scripts/UI/Menus/KitCatalogue.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "engine/UI/UI.h"

namespace {

// The studio's camera looks level at half a metre: a wheel (its model centred on the hub) is
// lifted to that height; a bike stands on the floor. Half the height each picture shows.
const Engine::Vector3 WheelLift{0, 0.5f, 0};
constexpr float BikeView = 0.95f, WheelView = 0.45f;
const Engine::Vector3 SideOn{0, 90, 0};
const Engine::Vector3 RearWheelStep{0.052f, 0, 0.0874f};
// Worn items are modelled round the bone that carries them: each is lifted so its middle
// meets the camera, and shown close; glasses from the front, the others side on.
struct WornItemView {
    const char* type;
    float lift, view, turn;
};
constexpr WornItemView WornItemViews[] = {{"Helmets", 0.38f, 0.17f, 90.0f},
                                          {"Eyewear", 0.445f, 0.08f, 180.0f},
                                          {"Shoes", 0.52f, 0.16f, 90.0f}};

}  // namespace

bool KitRowPreview::HasModel(const Kelm::KitItem& item) {
    const std::string& type = item.type;
    return type == "Helmets" || type == "Eyewear" || type == "Bikes" || type == "Wheels" ||
           type == "Shoes";
}

void KitRowPreview::Show(const Kelm::KitItem& item, Engine::GameObject& render, int position,
                         const Engine::Handle<Engine::GameObject>& miniStudio,
                         Engine::CanvasGroup* hook, const Kelm::Kit* worn) {
    auto image = render.GetComponent<Engine::RawImage>();
    Engine::SceneManager& scenes = render.Owner().Scenes();
    const bool none = item.id.empty();
    if (!none && !scenes.HasTemplate(item.id))
        Engine::Log::Error("[ERROR] Item Gob for Kit Item List is null! {}", item.id);
    if (none || !scenes.HasTemplate(item.id) || !miniStudio) {
        if (image)
            image->SetEnabled(false);
        return;
    }
    // A resting copy of the model under the row: the preview copies it into its studio.
    Engine::Handle<Engine::GameObject> model = scenes.Instantiate(item.id, &render.transform);
    if (!model)
        return;
    model->SetActive(false);
    auto preview = render.GetComponent<ModelRenderTexture>();
    if (!preview)
        preview = render.AddComponent<ModelRenderTexture>();
    preview->subjectTemplate = model;
    preview->miniStudioTemplate = miniStudio;
    preview->rotationOffset = SideOn;
    preview->localOffset = item.type == "Wheels" ? WheelLift : Engine::Vector3::zero;
    if (item.type == "Bikes" || item.type == "Wheels")
        preview->orthographicSizeOverride = item.type == "Bikes" ? BikeView : WheelView;
    for (const WornItemView& close : WornItemViews) {
        if (item.type == close.type) {
            preview->localOffset = Engine::Vector3(0, close.lift, 0);
            preview->orthographicSizeOverride = close.view;
            preview->rotationOffset = Engine::Vector3(0, close.turn, 0);
        }
    }
    preview->Render(Engine::Vector3(0, 10.0f * static_cast<float>(position), 0), hook);
    Engine::GameObject* subject = preview->Subject();
    if (subject == nullptr)
        return;
    if (Engine::GameObject* studio = preview->studio.Get())
        studio->SetActive(true);
    subject->SetActive(true);
    if (image)
        image->color = Engine::Color::white;
    if (item.type == "Bikes")
        FitBikeWheels(*subject, item, worn);
    else if (item.type == "Wheels")
        PairWheels(*subject);
    preview->UpdateSubjectLayers();
}

void KitRowPreview::FitBikeWheels(Engine::GameObject& bike, const Kelm::KitItem& item,
                                  const Kelm::Kit* worn) {
    auto wheels = bike.GetComponent<BikeWheels>();
    if (!wheels)
        return;
    // The worn wheels when their brakes suit the bike, else the bike's own wheel set.
    const auto fitted = worn != nullptr ? KitCatalogue::Find(worn->wheels) : nullptr;
    const std::string brakes = item.GetAs<std::string>("breaks");
    const auto own = KitCatalogue::Find("KitWheels_" + item.GetAs<std::string>("defaultWheelset"));
    if (fitted && fitted->GetAs<std::string>("breaks") == brakes)
        wheels->SetWheelSet(fitted->id);
    else if (own)
        wheels->SetWheelSet(own->id);
}

void KitRowPreview::PairWheels(Engine::GameObject& wheels) {
    Engine::Transform* parent = wheels.transform.Parent();
    Engine::Handle<Engine::GameObject> rear = wheels.Owner().Scenes().Instantiate(wheels, parent);
    if (Engine::Transform* back = wheels.transform.Find("Back"))
        back->gameObject->SetActive(false);
    if (!rear)
        return;
    rear->transform.SetLocalPosition(wheels.transform.LocalPosition());
    rear->transform.SetLocalRotation(wheels.transform.LocalRotation());
    rear->transform.Translate(RearWheelStep, false);
    if (Engine::Transform* front = rear->transform.Find("Front"))
        front->gameObject->SetActive(false);
}
