#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/TimeResult.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class UIList;
class World;
namespace Kelm {
class Session;
}

// The in-race menu "Classification": the classified riders of the running session with their
// times and gaps, or, while the podium shows it, the race's general classification. Once every
// rider is classified the race is ended from here.
class UIClassificationMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIClassificationMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIClassificationMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIClassificationMenu& screen);

    static constexpr const char* MenuName = "Classification";
    static constexpr const char* ClosePath = "Panel/ButtonClose";
    static constexpr const char* ListPath = "Panel/Classement";
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* NoEventNotice =
        "Results only display if you playing as part of an event";
    static constexpr const char* GeneralClassificationSuffix = " - General Classification";

    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<Engine::GameObject> individualRow;
    Engine::Handle<Engine::GameObject> teamRow;

    void OnShowMenuClassification();
    void OnClassificationUpdated();
    void ShowClassificationTap();
    void Finish();
    // The close button: back to the race.
    void CloseTap();

    // What the list shows of a session: its finishers by time, or the stored general
    // classification while the podium shows that one; team rows become one row per team.
    struct Drawing {
        std::vector<Kelm::TimeResult> rows;
        std::string title;
        bool teams = false;
    };
    static Drawing RowsOf(const Kelm::Session& session, bool generalPodium);
    // One row per team at the time of its third finisher, in the order those finishers stand.
    static std::vector<Kelm::TimeResult> TeamRows(const std::vector<Kelm::TimeResult>& riders);

protected:
    void Start() override { LookUp(); }

private:
    void LookUp();
    void DrawClassification();
};
