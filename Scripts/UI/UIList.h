#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

// The list widget every table and picker fills: one row per item, copied from a row
// template into the scroll view's content, laid out top to bottom (or left to right,
// wrapping into lines), the row's button wired to a click callback and the row filled by the
// screen's decorator. Every build replaces all rows. It neither sorts nor selects.
class UIList : public Engine::Component {
    TAVRIN_COMPONENT(UIList, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIList>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIList& list);
    static constexpr const char* PersistTag = "PersistList";

    template <typename T>
    using OnClick = std::function<void(const T&)>;
    template <typename T>
    using Decorate = std::function<void(const T&, Engine::GameObject&, int)>;
    // Returns extra content height the row needs.
    template <typename T>
    using LateDecorate = std::function<float(const T&, Engine::GameObject&, int)>;

    template <typename T>
    struct UIItemList {
        int index;
        Engine::GameObject* uiItem;
        const T* dataItem;
    };

    Engine::Handle<Engine::GameObject> listItemTemplate;
    Engine::Handle<Engine::RectTransform> container;
    float offsetTop = 0.0f;
    float offsetLeft = 0.0f;
    float offsetBottom = 0.0f;
    float padding = 20.0f;
    bool buildHorizontal = false;
    Engine::RoutineHandle autoScrollCr;
    Engine::Handle<Engine::RectTransform> rectTransform;
    Engine::Handle<Engine::ScrollRect> scrollRect;
    float lastNormalizedScroll = 1.0f;
    Engine::Handle<Engine::GameObject> uiItemScrollTo;

    // Replaces every row with one per present item. Absent items (null pointers, empty
    // optionals) get no row, but indexes stay positions in the array.
    template <typename T>
    void Build(const std::vector<T>& items, OnClick<T> onClick, Decorate<T> decorate,
               LateDecorate<T> lateDecorate = {});

    void Clear();
    void ScrollTo(Engine::GameObject& row);
    void ScrollToStart();
    void ScrollToEnd();
    void RestoreScrollPosition();
    void DoScrollToUIItem(Engine::GameObject& row);

    // Removes an object from its parent at once (so lookups by name no longer find it) and
    // destroys it at the end of the frame.
    static void Discard(Engine::GameObject& object);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    Engine::Routine AutoScrollTo(Engine::Handle<Engine::GameObject> row);
    void LookUpParts();
    float NormalizedScroll() const;
    // A row copied from the template under the container, placed at (x, -y).
    Engine::GameObject* MakeRow(float x, float y);
    // Moves the running position past the row; returns the row's bottom edge.
    float Advance(Engine::RectTransform& row, float& x, float& y) const;
    void FinishBuild(float height);

    template <typename T>
    static bool IsAbsent(const T& item) {
        if constexpr (std::is_pointer_v<T>) {
            return item == nullptr;
        } else if constexpr (requires {
                                 typename T::element_type;
                                 item.get();
                             }) {
            return item.get() == nullptr;  // shared_ptr, unique_ptr
        } else if constexpr (requires { item.has_value(); }) {
            return !item.has_value();
        } else if constexpr (requires {
                                 item.Get();
                                 item.Alive();
                             }) {
            return !item.Alive();  // Handle
        } else {
            return false;
        }
    }
};

template <typename T>
void UIList::Build(const std::vector<T>& items, OnClick<T> onClick, Decorate<T> decorate,
                   LateDecorate<T> lateDecorate) {
    LookUpParts();
    lastNormalizedScroll = NormalizedScroll();
    Clear();
    float y = offsetTop;
    float x = offsetLeft;
    float height = 0.0f;
    std::vector<UIItemList<T>> built;
    // The callbacks must stay valid for the rows' clicks.
    auto click = std::make_shared<OnClick<T>>(std::move(onClick));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const T& item = items[i];
        if (IsAbsent(item))
            continue;
        Engine::GameObject* row = MakeRow(x, y);
        if (row == nullptr)
            return;
        if (auto button = row->GetComponent<Engine::Button>()) {
            button->onClick.AddListener([click, item] {
                if (*click)
                    (*click)(item);
            });
        }
        const int index = static_cast<int>(i);
        if (decorate)
            decorate(item, *row, index);
        height = Advance(Engine::RectTransform::Ensure(*row), x, y);
        built.push_back({index, row, &item});
    }
    if (lateDecorate) {
        for (const UIItemList<T>& entry : built)
            height += lateDecorate(*entry.dataItem, *entry.uiItem, entry.index);
    }
    FinishBuild(height);
}
