#include "Scripts/Presentation/BikeWheels.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/BikeLevels.h"

TAVRIN_REGISTER_COMPONENT(BikeWheels);

void BikeWheels::Reflect(Engine::TypeBuilder<BikeWheels>& t) {
    t.Field("wheelSet", &BikeWheels::wheelSet);
}

void BikeWheels::SetWheelSet(const std::string& name) {
    wheelSet = name;
    lastWheelSet.clear();
    Refit();
}

void BikeWheels::Update() {
    if (wheelSet != lastWheelSet)
        Refit();
}

void BikeWheels::Refit() {
    lastWheelSet = wheelSet;
    // Wheel-set names come from kit records: they are only looked up among the known templates,
    // and a name without one is not tried again until it changes.
    Engine::SceneManager& scenes = gameObject->Owner().Scenes();
    if (wheelSet.empty() || !scenes.HasTemplate(wheelSet))
        return;
    ins_FrontWheel = Fit(FrontMount, "Front", "Back");
    ins_BackWheel = Fit(BackMount, "Back", "Front");
    Vendor::SetLayerRecursively(*gameObject, gameObject->layer);
    if (BikeLevels* levels = GetComponent<BikeLevels>().Get())
        levels->Collect();
}

Engine::Handle<Engine::GameObject> BikeWheels::Fit(const char* mount, const char* keep,
                                                   const char* drop) {
    Engine::Transform* at = transform->Find(mount);
    if (at == nullptr)
        return {};
    if (Engine::Transform* old = at->Find("Wheel")) {
        // Destroyed at the end of the frame: renamed so that it is not found again before, and
        // put out of sight so that it is neither drawn nor counted among the bike's parts.
        old->gameObject->name = "_OldWheel";
        old->gameObject->SetActive(false);
        gameObject->Owner().Destroy(*old->gameObject);
    }
    Engine::Handle<Engine::GameObject> wheel = gameObject->Owner().Scenes().Instantiate(wheelSet);
    if (!wheel)
        return {};
    if (Engine::Transform* other = wheel->transform.Find(drop))
        other->gameObject->SetActive(false);
    if (wheel->transform.Find(keep) == nullptr)
        Engine::Log::Warning("Wheel set {} has no \"{}\" wheel", wheelSet, keep);
    wheel->name = "Wheel";
    wheel->transform.SetParent(at, false);
    return wheel;
}
