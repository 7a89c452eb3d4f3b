/*
 * Picks a material for the child "Barrier" at start and puts it in the renderer's first slot. For
 * the event-name material it also looks up the session's root race, fills the label and tints a
 * copy; for other materials it removes the label. Without a barrier renderer or materials, nothing
 * is changed, the label included.
 */
#include "Scripts/Routes/RoadSideBarrier.h"

#include "Scripts/Content/Race.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Render/MaterialCodec.h"
#include "engine/Render/Renderer.h"
#include "engine/UI/Text.h"

namespace {

// The root race of the current racing session, or null.
std::shared_ptr<Kelm::Race> CurrentRootRace() {
    const World* world = World::Instance();
    const auto racing =
        world ? std::dynamic_pointer_cast<Kelm::SessionRacing>(world->Session()) : nullptr;
    return racing ? racing->RootRace() : nullptr;
}

}  // namespace

void RoadSideBarrier::Reflect(Engine::TypeBuilder<RoadSideBarrier>& t) {
    t.Field("barrierIndex", &RoadSideBarrier::barrierIndex)
        .Field("materials", &RoadSideBarrier::materials);
}

void RoadSideBarrier::Start() {
    Engine::Transform* barrier = gameObject->transform.Find("Barrier");
    Engine::Renderer* renderer =
        barrier != nullptr ? barrier->gameObject->GetComponent<Engine::Renderer>().Get() : nullptr;
    if (renderer == nullptr || materials.empty())
        return;
    const int count = static_cast<int>(materials.size());
    // A negative index still picks a material rather than reading outside the list.
    const int index = ((barrierIndex % count) + count) % count;
    std::shared_ptr<Engine::Material> chosen = materials[static_cast<std::size_t>(index)];
    Engine::Transform* labelChild = gameObject->transform.Find("Label");
    if (chosen && chosen->name == EventNameMaterial) {
        std::shared_ptr<Kelm::Race> race = CurrentRootRace();
        // White stays when there is no race or it has no competitions; otherwise the first
        // competition sets the colour.
        Engine::Color colour = Engine::Color::white;
        if (race && !race->competitions.empty())
            colour = race->competitions.front().Color();
        if (labelChild != nullptr) {
            labelChild->gameObject->SetActive(true);
            if (auto label = labelChild->gameObject->GetComponent<Engine::Text>()) {
                label->SetEnabled(true);
                label->SetText(race ? race->name : "");
            }
        }
        // The material is shared through the list, so the tint goes on a clone; colouring the
        // original would change it for its other users too.
        chosen = chosen->Clone();
        chosen->color = colour;
    } else if (labelChild != nullptr) {
        gameObject->Owner().Destroy(*labelChild->gameObject);
    }
    // Just the first slot is replaced; further slots keep their materials.
    if (renderer->materials.empty())
        renderer->materials.push_back(chosen);
    else
        renderer->materials.front() = chosen;
}

TAVRIN_REGISTER_COMPONENT(RoadSideBarrier);
