/*
 * Gives one renderer the material list of another, rearranged on the way. UpdateCopyMaterials
 * finds both renderers, has the static Arrange build a new list from the source's, and replaces
 * the target's whole list with it; the materials are shared by pointer, not cloned. Update works
 * apart from this and mirrors only the enabled state, when copyEnabledState asks for it.
 */
#include "Scripts/Presentation/CopyMaterials.h"

#include <algorithm>

TAVRIN_REGISTER_COMPONENT(CopyMaterials);

void CopyMaterials::Reflect(Engine::TypeBuilder<CopyMaterials>& t) {
    t.Field("sourceRenderer", &CopyMaterials::sourceRenderer)
        .Field("targetRenderer", &CopyMaterials::targetRenderer)
        .Field("skipIndexes", &CopyMaterials::skipIndexes)
        .Field("indexOrder", &CopyMaterials::indexOrder)
        .Field("reverse", &CopyMaterials::reverse)
        .Field("truncate", &CopyMaterials::truncate)
        .Field("copyEnabledState", &CopyMaterials::copyEnabledState)
        .Message("UpdateCopyMaterials", &CopyMaterials::UpdateCopyMaterials);
}

void CopyMaterials::Awake() {
    if (!targetRenderer)
        targetRenderer = GetComponent<Engine::Renderer>();
}

std::vector<std::shared_ptr<Engine::Material>> CopyMaterials::Arrange(
    const std::vector<std::shared_ptr<Engine::Material>>& source,
    const std::vector<int>& skipIndexes, const std::vector<int>& indexOrder, bool reverse,
    int truncate, bool* outOfRange) {
    const auto skipped = [&](int i) {
        return std::find(skipIndexes.begin(), skipIndexes.end(), i) != skipIndexes.end();
    };
    // Counting the kept slots first fixes the size of the result, which bounds the positions an
    // order may fill.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < source.size(); ++i)
        kept += skipped(static_cast<int>(i)) ? 0 : 1;
    std::vector<std::shared_ptr<Engine::Material>> result(kept);
    std::size_t count = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (skipped(static_cast<int>(i)))
            continue;
        std::size_t slot = count;
        // The order lists source indexes, and a material lands where its index first stands in it.
        // With four materials, index 1 skipped and the order 2, 0, 3, source 2 goes to slot 0,
        // source 0 to slot 1 and source 3 to slot 2. A position that no material claims stays
        // null.
        if (!indexOrder.empty()) {
            const auto at = std::find(indexOrder.begin(), indexOrder.end(), static_cast<int>(i));
            slot = at == indexOrder.end() ? result.size()
                                          : static_cast<std::size_t>(at - indexOrder.begin());
        }
        // An order that does not list a kept slot, or puts it past the end, would write outside
        // the list: that slot is left out.
        if (slot < result.size())
            result[slot] = source[i];
        else if (outOfRange != nullptr)
            *outOfRange = true;
        ++count;
    }
    // Reversing comes before the cut: A, B, C reversed and truncated to 2 gives C, B.
    if (reverse)
        std::reverse(result.begin(), result.end());
    if (truncate > 0)
        result.resize(static_cast<std::size_t>(truncate));
    return result;
}

void CopyMaterials::UpdateCopyMaterials() {
    if (!targetRenderer)
        targetRenderer = GetComponent<Engine::Renderer>();
    const Engine::Renderer* source = sourceRenderer.Get();
    Engine::Renderer* target = targetRenderer.Get();
    if (source == nullptr || target == nullptr)
        return;
    bool outOfRange = false;
    target->materials =
        Arrange(source->materials, skipIndexes, indexOrder, reverse, truncate, &outOfRange);
    if (outOfRange && !reportedOutOfRange) {
        reportedOutOfRange = true;
        Engine::Log::Warning("{}: the material order puts a slot outside the {} copied",
                             gameObject->name, target->materials.size());
    }
}

void CopyMaterials::Update() {
    if (!copyEnabledState)
        return;
    const Engine::Renderer* source = sourceRenderer.Get();
    Engine::Renderer* target = targetRenderer.Get();
    // Set only on a difference, so an unchanged state costs no call.
    if (source != nullptr && target != nullptr && target->Enabled() != source->Enabled())
        target->SetEnabled(source->Enabled());
}
