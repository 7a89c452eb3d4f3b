#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/TTStartItem.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/Math/Color.h"
#include "engine/UI/UI.h"

class UIList;
namespace Kelm {
class SessionRacing;
}

// The time trial's start sheet: the riders (or teams) still to leave the start ramp, each
// with a countdown to its start, and how many of all have started. Built when the race rolls
// out and rebuilt on the frame after a listed rider or team leaves the ramp.
class UIStartSheetMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIStartSheetMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIStartSheetMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIStartSheetMenu& screen);
    static UIStartSheetMenu* Instance() { return instance.Get(); }

    static constexpr const char* StartListPath = "StartList";
    static constexpr const char* ProgressPath = "Progress/Amount";
    // The parts of a row.
    static constexpr const char* FlagPath = "Flag";
    static constexpr const char* NamePath = "Name";
    static constexpr const char* NumberPath = "Number";
    static constexpr const char* TimePath = "Time";

    // A shown row.
    struct ItemSimplex {
        std::shared_ptr<Kelm::TTStartItem> ttStartItem;
        Engine::Handle<Engine::GameObject> uiItem;
        Engine::Handle<Engine::Text> timeLabel;
        Engine::Handle<Engine::Image> uiItemImage;
    };

    // Who is still to start, in start order, out of how many in all.
    struct Sheet {
        std::vector<std::shared_ptr<Kelm::TTStartItem>> entries;
        int total = 0;
    };

    Engine::Color friendlyColor{0.16f, 0.42f, 0.2f, 1.0f};
    Engine::Color activeColor{0.1f, 0.4f, 0.75f, 1.0f};
    Engine::Handle<UIList> uiList;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    std::vector<ItemSimplex> itemSimplexes;
    bool shouldRebuild = false;

    // The sheet of an individual or team time trial; nothing for any other format.
    static std::optional<Sheet> SheetOf(const Kelm::SessionRacing& racing);
    // "started/total", as "12/30".
    static std::string ProgressText(const Sheet& sheet);
    // "-" and the time left while there is time left, else "+" and no time.
    static std::string CountdownText(double remaining);
    // A row's background at a position of the list, from the template's alpha.
    static Engine::Color RowBackground(int position, float templateAlpha);

    // The race has rolled out (the world's message "SessionStarted"), or a row has left.
    void SessionStarted();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void LookUp();
    void Forget();
    void HideSheet();
    void Build(const std::vector<std::shared_ptr<Kelm::TTStartItem>>& entries);
    void UpdateRow(ItemSimplex& row, const Kelm::SessionRacing& racing);

    static inline Engine::Handle<UIStartSheetMenu> instance;
};
