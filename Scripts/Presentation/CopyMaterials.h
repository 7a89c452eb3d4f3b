#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/Render/Renderer.h"

// Keeps a renderer's materials (and, when asked, whether it is drawn) a copy of another's:
// the source's materials less the skipped slots, in the given order, reversed or cut to a
// length. It copies when told ("UpdateCopyMaterials"), never every frame.
class CopyMaterials : public Engine::Component {
    TAVRIN_COMPONENT(CopyMaterials, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<CopyMaterials>& t);

    Engine::Handle<Engine::Renderer> sourceRenderer;
    Engine::Handle<Engine::Renderer> targetRenderer;
    std::vector<int> skipIndexes;
    std::vector<int> indexOrder;
    bool reverse = false;
    int truncate = 0;
    bool copyEnabledState = false;

    void UpdateCopyMaterials();

    // The copied list for a source list, as UpdateCopyMaterials gives it. Slots that the order
    // puts outside the list are left out (and reported once by the caller).
    static std::vector<std::shared_ptr<Engine::Material>> Arrange(
        const std::vector<std::shared_ptr<Engine::Material>>& source,
        const std::vector<int>& skipIndexes, const std::vector<int>& indexOrder, bool reverse,
        int truncate, bool* outOfRange = nullptr);

protected:
    void Awake() override;
    void Update() override;

private:
    bool reportedOutOfRange = false;
};
