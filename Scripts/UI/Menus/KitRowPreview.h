#pragma once

#include <memory>

#include "engine/Engine.h"
#include "engine/UI/CanvasGroup.h"

namespace Kelm {
class Kit;
class KitItem;
}  // namespace Kelm

// The 3-D picture of a kit item in a row of the kit picker: the item's model (helmets,
// eyewear, bikes, wheels, shoes) turned side on in a small studio of its own, drawn into the
// row's "Render" image. A bike shows the wheels it would be ridden on; wheels show one front
// and one rear wheel side by side.
class KitRowPreview {
public:
    // Whether rows of this item type show a model.
    static bool HasModel(const Kelm::KitItem& item);
    // Shows the item in `render` (the row's "Render" object) from a copy of `miniStudio`
    // placed by the row's position; the "None" entry and an item without a model show
    // nothing (the latter logged).
    static void Show(const Kelm::KitItem& item, Engine::GameObject& render, int position,
                     const Engine::Handle<Engine::GameObject>& miniStudio,
                     Engine::CanvasGroup* hook, const Kelm::Kit* worn);

private:
    static void FitBikeWheels(Engine::GameObject& bike, const Kelm::KitItem& item,
                              const Kelm::Kit* worn);
    static void PairWheels(Engine::GameObject& wheels);
};
