/*
 * Lights up to four child images according to delta, which other code sets and Update reads afresh
 * each frame. The images are looked up once in Start, and a missing one is skipped.
 */
#include "Scripts/UI/UISignalBar.h"

namespace {

Engine::Handle<Engine::Image> ImageOf(Engine::Transform& parent, const char* name) {
    Engine::Transform* child = parent.Find(name);
    return child != nullptr ? child->gameObject->GetComponent<Engine::Image>()
                            : Engine::Handle<Engine::Image>{};
}

}  // namespace

void UISignalBar::Reflect(Engine::TypeBuilder<UISignalBar>& t) {
    t.Field("delta", &UISignalBar::delta);
}

void UISignalBar::Start() {
    bar1 = ImageOf(*transform, "Bar1");
    bar2 = ImageOf(*transform, "Bar2");
    bar3 = ImageOf(*transform, "Bar3");
    bar4 = ImageOf(*transform, "Bar4");
}

void UISignalBar::Update() {
    // Any signal lights the first bar; a full quarter lights the next (0.25 shows two).
    Engine::Image* bars[4] = {bar1.Get(), bar2.Get(), bar3.Get(), bar4.Get()};
    for (int i = 0; i < 4; ++i) {
        // The quarter thresholds are 0, 0.25, 0.5 and 0.75, so a delta of 0.6 lights three bars.
        const float threshold = 0.25f * static_cast<float>(i);
        if (bars[i] != nullptr)
            bars[i]->SetEnabled(i == 0 ? delta > 0.0f : delta >= threshold);
    }
}

TAVRIN_REGISTER_COMPONENT(UISignalBar);
