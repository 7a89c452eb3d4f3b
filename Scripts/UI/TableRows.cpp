/*
 * Fills and stripes table rows and orders their texts; a missing child or component is skipped
 * without a log.
 */
#include "Scripts/UI/TableRows.h"

#include <cctype>

#include "Scripts/Content/TextCase.h"

namespace TableRows {

void SetTextAt(const Engine::GameObject& root, std::string_view path, std::string_view text) {
    if (auto* label = ComponentAt<Engine::Text>(root, path))
        label->SetPlainText(text);
}

void StripeRow(Engine::GameObject& row, int position) {
    if (auto* background = row.GetComponent<Engine::Image>().Get()) {
        const float grey = (position % 2 == 0 ? 35.0f : 55.0f) / 255.0f;
        background->color = Engine::Color{grey, grey, grey, 1.0f};
    }
}

int CompareText(const std::string& a, const std::string& b) {
    const std::string foldA = Kelm::ToUpperText(a), foldB = Kelm::ToUpperText(b);
    if (const int folded = foldA.compare(foldB); folded != 0)
        return folded < 0 ? -1 : 1;
    // Reached only when the folded texts are equal, so this settles ties by the first differing
    // byte: "anna" against "Anna" differs at index 0 and gives -1.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i])
            continue;
        // The cast is needed because islower is undefined for negative char values, which bytes
        // beyond ASCII can have.
        const bool lowerA = std::islower(static_cast<unsigned char>(a[i])) != 0;
        const bool lowerB = std::islower(static_cast<unsigned char>(b[i])) != 0;
        if (lowerA != lowerB)
            return lowerA ? -1 : 1;
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace TableRows
