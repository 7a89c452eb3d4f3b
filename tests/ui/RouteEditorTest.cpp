// The route picker and the route editor in the booted game: the picker's rows and its edit
// button, and the editor on High Ridge opened from the race set-up screen, its pins placed,
// dragged and deleted with the pointer through the frame loop, circuits, new routes, saving
// to a file that reads back, the camera's input, and the route ridden in a race.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RaceSetupFixture.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/UI/Menus/UIRouteEditor.h"
#include "Scripts/UI/Menus/UIRoutePicker.h"
#include "Scripts/UI/RouteEditorCamera.h"
#include "Scripts/UI/UITable.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Input/InputSystem.h"
#include "engine/Render/Camera.h"
#include "engine/Render/MeshRenderer.h"

using Engine::InputEvent;
using Engine::Vector2;
using Engine::Vector3;

namespace {

class RoutePicking : public RaceSetupFixture {
protected:
    void SetUp() override {
        RaceSetupFixture::SetUp();
        if (HasFatalFailure())
            return;
        picker = start->GetMenu("RoutePicker")->GetComponent<UIRoutePicker>().Get();
        ASSERT_NE(picker, nullptr);
        map = store->maps.Get("RidersParadise");
    }
    // The names of the picker's rows, top to bottom.
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (Engine::Transform* row : harness.Find(PickerRows).transform.Children())
            names.push_back(CellText(*row, "Name"));
        return names;
    }
    UIRoutePicker* picker = nullptr;
    std::shared_ptr<Kelm::Map> map;
};

}  // namespace

TEST_F(RoutePicking, OnlySavedRoutesAreListedAndOnlinePickersOfferThePresetOnesAlone) {
    auto draft = std::make_shared<Kelm::Route>(*circuit);
    draft->id = "RidersParadise-Draft";
    draft->name = "Draft";
    draft->created = false;
    map->routes.Set(draft->id, draft);
    const std::string preset = map->routes.Get("RidersParadise-Short")->name;
    struct Case {
        bool online;
        std::vector<std::string> rows;
        float editOpacity;
    };
    for (const Case& c : {Case{false, {circuit->name, preset}, 1.0f}, Case{true, {preset}, 0.0f}}) {
        SCOPED_TRACE(c.online);
        start->ShowRoutePicker(map, circuit, harness.Find("UIStart/Racing").Self().Get(), c.online);
        Frames();
        std::vector<std::string> rows = RowNames();
        std::vector<std::string> expected = c.rows;
        std::sort(rows.begin(), rows.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected);
        EXPECT_FLOAT_EQ(harness.Opacity("UIStart/RoutePicker/Panel/ButtonEdit"), c.editOpacity);
    }
}

TEST_F(RoutePicking, ColumnsSortTheRowsAndTheListenersRouteIsMarked) {
    auto longer = std::make_shared<Kelm::Route>(*circuit);
    longer->id = "RidersParadise-Long";
    longer->name = "Alpha Long";
    longer->length = circuit->length * 3.0f;
    longer->elevation = 0.0f;
    map->routes.Set(longer->id, longer);
    start->ShowRoutePicker(map, longer, harness.Find("UIStart/Racing").Self().Get(), false);
    Frames();
    auto& table = harness.Get<UITable>("UIStart/RoutePicker/Panel/Table");
    struct Case {
        std::string column;
        bool ascending;
    };
    for (const Case& c : {Case{"name", true}, Case{"name", false}, Case{"length", true},
                          Case{"elevation", false}}) {
        SCOPED_TRACE(c.column + (c.ascending ? " up" : " down"));
        const std::vector<std::shared_ptr<Kelm::Route>> rows =
            picker->Rows(TableBuildInfo(c.column, c.ascending));
        table.SortBy(c.column, c.ascending ? TableSortMode::Ascending : TableSortMode::Descending);
        Frames(2);
        std::vector<std::string> names;
        for (const auto& route : rows)
            names.push_back(route->name);
        EXPECT_EQ(RowNames(), names);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto key = [&](const Kelm::Route& r) {
                return c.column == "length" ? r.LengthKm() : r.ElevationM();
            };
            if (c.column == "name")
                EXPECT_EQ(rows[i - 1]->name < rows[i]->name, c.ascending);
            else if (c.ascending)
                EXPECT_LE(key(*rows[i - 1]), key(*rows[i]));
            else
                EXPECT_GE(key(*rows[i - 1]), key(*rows[i]));
        }
    }
    // Only the listener's route carries the mark.
    for (Engine::Transform* row : harness.Find(PickerRows).transform.Children()) {
        const bool marked =
            row->Find("Selected")->gameObject->GetComponent<Engine::Image>()->Enabled();
        EXPECT_EQ(marked, CellText(*row, "Name") == longer->name) << CellText(*row, "Name");
    }
}

namespace {

// The race set-up screen on High Ridge with the route editor opened from its route picker.
class RouteEditing : public RaceSetupFixture {
protected:
    Kelm::Race& Race() { return *racing->race; }
    void SetUp() override {
        RaceSetupFixture::SetUp();
        if (HasFatalFailure())
            return;
        racing->ShowQuickRaceTap();
        Frames();
        map = store->maps.Get("HighRidge");
        ASSERT_TRUE(map);
        racing->OnMapPicked(map);
        editor = start->GetMenu("RouteEditor")->GetComponent<UIRouteEditor>().Get();
        ASSERT_NE(editor, nullptr);
        OpenEditor();
    }

    void OpenEditor() {
        harness.Click("UIStart/Racing/Panel/TabButtons/TabMap");
        Frames();
        ASSERT_TRUE(harness.Click("UIStart/Racing/Panel/Tabs/Map/Button_Route"));
        Frames();
        ASSERT_TRUE(harness.Click("UIStart/RoutePicker/Panel/ButtonEdit"));
        Frames();
        ASSERT_EQ(ConfirmText(), UIRoutePicker::EditConfirm);
        ui->ConfirmChoice();
        Frames(2);
        ASSERT_TRUE(start->IsMenuShowing("RouteEditor"));
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return !editor->loadingScene; }, 2000));
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return editor->routeEditorLoaded; }, 200));
        // The camera settles on the route.
        harness.AdvanceSeconds(2.0f);
        camera = runtime.Find("UICamera")->GetComponent<Engine::Camera>().Get();
        reCamera = runtime.Find("UICamera")->GetComponent<RouteEditorCamera>().Get();
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(reCamera, nullptr);
    }

    void Queue(InputEvent::Kind kind, const Vector2& at) {
        runtime.Input().Queue({.kind = kind, .position = at});
    }
    // The mouse comes to the point first, as a real one does, then presses.
    void Press(const Vector2& at) {
        Queue(InputEvent::Kind::PointerMove, at);
        Frames(1);
        Queue(InputEvent::Kind::PointerDown, at);
    }
    Vector2 ScreenOf(const Vector3& world) const {
        const Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // A long press on the map, then the add-marker panel's button for the type.
    void InsertPin(const Vector3& world, const std::string& type) {
        // Beside the spot when a pin already stands on it: the new pin snaps to the road all
        // the same.
        Vector2 at = ScreenOf(world);
        Engine::GameObject* top = nullptr;
        for (float nudge : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f}) {
            at = ScreenOf(world + Vector3(0.0f, 0.0f, nudge));
            top = harness.TopmostAt(at);
            if (top == &harness.Find(UIRouteEditor::MapAreaPath))
                break;
        }
        ASSERT_EQ(top, &harness.Find(UIRouteEditor::MapAreaPath))
            << (top != nullptr ? top->transform.Path() : "nothing") << " at " << at.x << ", "
            << at.y;
        Press(at);
        harness.AdvanceSeconds(1.2f);
        Queue(InputEvent::Kind::PointerUp, at);
        Frames(2);
        ASSERT_TRUE(harness.IsShown("UIStart/RouteEditor/PanelAddMarker"));
        ASSERT_TRUE(harness.Click("UIStart/RouteEditor/PanelAddMarker/Button" + type));
        Frames(1);
        EXPECT_FALSE(NoticeShown()) << NoticeText();
        Rerouted();
    }
    // Presses a pin, holds it until it drags, moves it by the offset and lets go.
    void DragPin(Engine::GameObject& pin, const Vector2& by) {
        const Vector2 from = UIRouteEditor::ScreenPositionOf(pin);
        Press(from);
        harness.AdvanceSeconds(0.5f);
        for (int step = 1; step <= 5; ++step) {
            Queue(InputEvent::Kind::PointerMove, from + by * (step / 5.0f));
            Frames(1);
        }
        Queue(InputEvent::Kind::PointerUp, from + by);
        Frames(2);
    }
    // Past the second the editor waits after a drop, and the search itself.
    void Rerouted() {
        harness.AdvanceSeconds(1.2f);
        Frames(5);
    }
    std::vector<WaypointMarker*> Waypoints() const {
        std::vector<WaypointMarker*> pins;
        for (WaypointMarker* pin : editor->Pins())
            if (pin->type == Kelm::WaypointType::Marker)
                pins.push_back(pin);
        return pins;
    }
    static std::string NumberOf(const WaypointMarker& pin) {
        return pin.transform->Find("Number")->gameObject->GetComponent<Engine::Text>()->text;
    }
    // The nearest road control point to a point.
    static Vector3 Road(const Vector3& near) {
        return SplineMaker::GetClosestControlPoint(near)->ThreadSafePosition();
    }
    // Points along the route that the map shows clear of the side panel, at least 100 pixels
    // apart on screen, in route order.
    std::vector<Vector3> VisibleAlong(std::size_t count) const {
        std::vector<Vector3> points;
        std::vector<Vector2> taken;
        for (float tf = 0.1f; tf < 0.95f && points.size() < count; tf += 0.02f) {
            const Vector3 p = Along(tf);
            const Vector2 at = ScreenOf(p);
            if (at.x < 80.0f || at.x > 1380.0f || at.y < 80.0f || at.y > 960.0f)
                continue;
            if (std::any_of(taken.begin(), taken.end(),
                            [&](const Vector2& t) { return Vector2::Distance(t, at) < 100.0f; }))
                continue;
            points.push_back(p);
            taken.push_back(at);
        }
        return points;
    }
    // A point along the working route's spline.
    Vector3 Along(float tf) const { return SplineMaker::PositionAtTF(*editor->currentSpline, tf); }

    std::shared_ptr<Kelm::Map> map;
    UIRouteEditor* editor = nullptr;
    Engine::Camera* camera = nullptr;
    RouteEditorCamera* reCamera = nullptr;
};

}  // namespace

// A new route on the map, waypoints placed with the pointer and snapped to the road, one
// dragged, a KOM on the climb, a circuit made and broken, saved, read back from its file and
// ridden in a race.
TEST_F(RouteEditing, ARouteMadeWithPinsIsSavedReadBackAndRidden) {
    EXPECT_EQ(harness.TextOf("UIStart/RouteEditor/Panel/MapName"), "High Ridge");
    ASSERT_TRUE(editor->activeRoute);
    EXPECT_EQ(editor->activeRoute->id, map->GetDefaultRoute()->id);
    ASSERT_TRUE(editor->currentSpline);
    EXPECT_EQ(editor->currentSpline->gameObject->name, "RouteEditorSpline");
    EXPECT_EQ(editor->currentSpline->gameObject->layer, 20);
    // A preset route is not edited.
    editor->InsertNewMarker("Marker");
    Frames();
    EXPECT_EQ(NoticeText(), UIRouteEditor::CantEditNotice);
    CloseDialogs();

    ASSERT_TRUE(harness.Click("UIStart/RouteEditor/Panel/ButtonNew"));
    Frames();
    harness.Type("GameUI/Input/Panel/InputField", "Ridge Loop 1");
    Frames(5);
    ASSERT_TRUE(editor->activeRoute);
    ASSERT_EQ(editor->activeRoute->name, "Ridge Loop 1");
    const std::string id = editor->activeRoute->id;
    EXPECT_FALSE(editor->activeRoute->readOnly);
    EXPECT_GE(editor->activeRoute->vectorPath.size(), 4u);
    harness.AdvanceSeconds(1.5f);

    // Two waypoints, numbered in the order they were placed, each on the road.
    const std::vector<Vector3> spots = VisibleAlong(4);
    ASSERT_EQ(spots.size(), 4u);
    InsertPin(spots[0] + Vector3(0.0f, 0.0f, 15.0f), "Marker");
    InsertPin(spots[3], "Marker");
    std::vector<WaypointMarker*> pins = Waypoints();
    ASSERT_EQ(pins.size(), 2u);
    for (std::size_t i = 0; i < pins.size(); ++i) {
        EXPECT_EQ(NumberOf(*pins[i]), std::to_string(i + 1));
        EXPECT_LT(Vector3::Distance(pins[i]->mapPosition, Road(pins[i]->mapPosition)), 0.01f);
    }
    const float tfBefore = pins[1]->tfOnSpline;
    // Dragged along the screen, the second pin lands on the road where it was let go.
    const Vector3 oldSpot = pins[1]->mapPosition;
    DragPin(*pins[1]->gameObject, Vector2{120.0f, 0.0f});
    Rerouted();
    EXPECT_GT(Vector3::Distance(pins[1]->mapPosition, oldSpot), UIRouteEditor::MinimumPinMove);
    EXPECT_LT(Vector3::Distance(pins[1]->mapPosition, Road(pins[1]->mapPosition)), 0.01f);
    EXPECT_NE(pins[1]->tfOnSpline, tfBefore);

    // A KOM pin, and a second one replaces it after the question.
    InsertPin(spots[1], "KOM");
    ASSERT_NE(editor->KOMPoint(), nullptr);
    InsertPin(spots[2], "KOM");
    Frames();
    ASSERT_TRUE(ConfirmShown());
    ui->ConfirmChoice();
    Rerouted();
    int koms = 0;
    for (WaypointMarker* pin : editor->Pins())
        koms += pin->type == Kelm::WaypointType::KOM ? 1 : 0;
    EXPECT_EQ(koms, 1);

    // Circuit: refused while the ends are far apart.
    editor->CircuitConvertTap();
    Frames();
    EXPECT_EQ(NoticeText(),
              "The start and end points need to be closer together to convert the route to a "
              "circuit");
    EXPECT_FALSE(editor->activeRoute->circuit);
    CloseDialogs();

    // Saved: the file holds the pins in list order, and the route reads back with the same
    // spline.
    ASSERT_TRUE(harness.Click("UIStart/RouteEditor/Panel/ButtonSave"));
    harness.AdvanceSeconds(1.0f);
    Frames();
    EXPECT_EQ(Race().routeId, id);
    EXPECT_TRUE(start->IsMenuShowing("Racing"));
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !editor->loadingScene; }, 2000));
    EXPECT_FALSE(editor->IsOpen());
    const Engine::JsonNode written = WrittenRecord(*store, PlayerId, "routes", id);
    ASSERT_TRUE(written.is_object());
    EXPECT_EQ(written["name"], "Ridge Loop 1");
    ASSERT_EQ(written["waypoints"].size(), 3u);
    EXPECT_EQ(written["waypoints"][0]["type"], 1);
    EXPECT_EQ(written["waypoints"][2]["type"], 2);
    std::shared_ptr<Kelm::Route> saved = map->routes.Get(id);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->created);
    const std::string checksum = SplineMaker::GetChecksum(saved->Spline().Get());
    map->routes.Remove(id);
    store->LoadDataFile(id, "routes");
    std::shared_ptr<Kelm::Route> reread = map->routes.Get(id);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->vectorPath.size(), saved->vectorPath.size());
    EXPECT_EQ(SplineMaker::GetChecksum(reread->Spline().Get()), checksum);
    ASSERT_EQ(reread->waypoints.size(), 3u);
    EXPECT_TRUE(reread->KOMPoint().has_value());

    // The picker lists it now, and a race rides it.
    Frames();
    harness.Click("UIStart/Racing/Panel/TabButtons/TabMap");
    Frames();
    ASSERT_TRUE(harness.Click("UIStart/Racing/Panel/Tabs/Map/Button_Route"));
    Frames();
    EXPECT_NE(RowWith(PickerRows, "Name", "Ridge Loop 1"), nullptr);
    start->HideMenu("RoutePicker");
    Frames();
    Race().entrants = {career[0]->id, alpine[0]->id};
    World* world = World::Instance();
    racing->StartRacing(true, true);
    Frames();
    std::shared_ptr<Kelm::SessionRacing> session = world->racingSession;
    ASSERT_TRUE(session);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->loaded && !world->SceneLoading; }, 5000));
    EXPECT_EQ(session->race->routeId, id);
    world->QuitSession();
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world->Unloading() && !world->InGame(); }, 5000));
}

// Pins as a table: where each is let go and what the editor makes of it.
TEST_F(RouteEditing, DroppedPinsSnapToTheRoadOrStayAndDeletingRenumbers) {
    editor->AddNewRoute("Pins");
    Frames(5);
    ASSERT_TRUE(editor->IsEditable());
    harness.AdvanceSeconds(1.5f);
    const std::vector<Vector3> spots = VisibleAlong(3);
    ASSERT_EQ(spots.size(), 3u);
    for (const Vector3& spot : spots)
        InsertPin(spot, "Marker");
    ASSERT_EQ(Waypoints().size(), 3u);
    struct Case {
        const char* what;
        Vector2 by;  // screen pixels the pin is dragged
        bool moves;  // it lands somewhere new
    };
    const Case cases[] = {
        {"a few pixels: too small a move", {2.0f, 0.0f}, false},
        {"off the road: snapped back onto it", {0.0f, 90.0f}, true},
        {"into the sky: the ray misses and the pin stays", {0.0f, 2000.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaypointMarker* pin = Waypoints()[1];
        const Vector3 before = pin->mapPosition;
        DragPin(*pin->gameObject, c.by);
        Rerouted();
        EXPECT_EQ(Vector3::Distance(pin->mapPosition, before) > 0.5f, c.moves);
        EXPECT_LT(Vector3::Distance(pin->mapPosition, Road(pin->mapPosition)), 0.01f);
        EXPECT_FALSE(NoticeShown()) << NoticeText();
        CloseDialogs();
    }
    // Held still, a waypoint is offered for deletion; yes deletes it and the rest renumber.
    WaypointMarker* middle = Waypoints()[1];
    const Vector2 at = UIRouteEditor::ScreenPositionOf(*middle->gameObject);
    Press(at);
    harness.AdvanceSeconds(1.8f);
    ASSERT_EQ(ConfirmText(), "Do you want to delete this marker?");
    Queue(InputEvent::Kind::PointerUp, at);
    Frames();
    ui->ConfirmChoice();
    harness.AdvanceSeconds(0.5f);
    Frames(5);
    const std::vector<WaypointMarker*> left = Waypoints();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(NumberOf(*left[0]), "1");
    EXPECT_EQ(NumberOf(*left[1]), "2");
    // The start pin is never offered for deletion.
    CloseDialogs();
    const Vector2 startAt =
        UIRouteEditor::ScreenPositionOf(*runtime.Find("UIStart/Widgets/MapMarkerStart"));
    Press(startAt);
    harness.AdvanceSeconds(1.8f);
    EXPECT_FALSE(ConfirmShown());
    Queue(InputEvent::Kind::PointerUp, startAt);
    Frames(2);
}

TEST_F(RouteEditing, NewRouteNamesAreCheckedAndRandomRunsStayShortAndLongEnough) {
    struct Case {
        std::string name;
        std::string notice;  // empty: accepted
    };
    for (const Case& c : {Case{"", "New routes need a name"},
                          Case{"   ", "Route names can only contain letters and digits"},
                          Case{"Col-de-Ridge", "Route names can only contain letters and digits"},
                          Case{"Côte", "Route names can only contain letters and digits"},
                          Case{"../routes/x", "Route names can only contain letters and digits"},
                          Case{"Ridge 2_b", ""}}) {
        SCOPED_TRACE(c.name);
        const std::size_t before = map->routes.Size();
        EXPECT_EQ(editor->AddNewRoute(c.name), c.notice.empty());
        Frames(3);
        EXPECT_EQ(map->routes.Size(), before + (c.notice.empty() ? 1 : 0));
        if (!c.notice.empty())
            EXPECT_EQ(NoticeText(), c.notice);
        CloseDialogs();
    }
    // Runs from graphs of various sizes and spacings.
    const auto line = [](int n, float step) {
        std::vector<Vector3> nodes;
        for (int i = 0; i < n; ++i)
            nodes.emplace_back(step * i, 0.0f, 0.0f);
        return nodes;
    };
    EXPECT_TRUE(UIRouteEditor::RandomRun(line(3, 10.0f)).empty());
    for (int draw = 0; draw < 20; ++draw) {
        const auto shortRun = UIRouteEditor::RandomRun(line(12, 10.0f));
        EXPECT_GE(shortRun.size(), 3u);  // four nodes unless the draw starts three from the end
        const auto trimmed = UIRouteEditor::RandomRun(line(40, 400.0f));
        ASSERT_FALSE(trimmed.empty());
        EXPECT_LE(trimmed.back().x - trimmed.front().x, UIRouteEditor::RandomRunLimit);
        EXPECT_EQ(UIRouteEditor::RandomRun(line(40, 4000.0f)).size(), 1u);
    }
}

// The camera through the frame loop: wheel zoom within its bounds, dragging pans its target,
// Shift-drag turns it within the pitch limits, and a pressed pin holds it still.
TEST_F(RouteEditing, TheCameraZoomsPansAndTurnsWithinItsBounds) {
    Engine::GameObject& target = *runtime.Find("RouteEditorCamTarget");
    const Vector2 centre{960.0f, 700.0f};
    const auto wheel = [&](float amount, int frames) {
        for (int i = 0; i < frames; ++i) {
            runtime.Input().Queue({.kind = InputEvent::Kind::Wheel,
                                   .position = centre,
                                   .wheel = Vector2{0.0f, amount}});
            Frames(1);
        }
    };
    const float start = reCamera->distance;
    wheel(1.0f, 3);
    EXPECT_LT(reCamera->distance, start);
    wheel(40.0f, 40);
    EXPECT_FLOAT_EQ(reCamera->distance, reCamera->minDistance);
    wheel(-40.0f, 40);
    EXPECT_FLOAT_EQ(reCamera->distance, reCamera->maxDistance);
    // A drag on the map moves the target against the pointer.
    const Vector3 before = target.transform.Position();
    Press(centre);
    for (int i = 1; i <= 10; ++i) {
        Queue(InputEvent::Kind::PointerMove, centre + Vector2{10.0f * i, 0.0f});
        Frames(1);
    }
    Queue(InputEvent::Kind::PointerUp, centre + Vector2{100.0f, 0.0f});
    Frames(2);
    const Vector3 moved = target.transform.Position() - before;
    EXPECT_LT(Vector3::Dot(moved, camera->transform->Right()), -1.0f);
    EXPECT_NEAR(moved.y, 0.0f, 0.01f);
    // Shift-drag turns; the pitch stays within its limits.
    runtime.Input().Queue({.kind = InputEvent::Kind::KeyDown, .key = Engine::KeyCode::LeftShift});
    const float yaw = reCamera->x;
    Press(centre);
    for (int i = 1; i <= 30; ++i) {
        Queue(InputEvent::Kind::PointerMove, centre + Vector2{5.0f * i, -40.0f * i});
        Frames(1);
    }
    Queue(InputEvent::Kind::PointerUp, centre);
    runtime.Input().Queue({.kind = InputEvent::Kind::KeyUp, .key = Engine::KeyCode::LeftShift});
    Frames(2);
    EXPECT_GT(reCamera->x, yaw);
    EXPECT_GE(reCamera->y, reCamera->yMinLimit);
    EXPECT_LE(reCamera->y, reCamera->yMaxLimit);
    EXPECT_FLOAT_EQ(reCamera->y, reCamera->yMaxLimit);
    // While a pin is pressed the camera ignores the pointer.
    const Vector3 held = target.transform.Position();
    Press(centre);
    editor->StartDraggingMarker("start");
    for (int i = 1; i <= 5; ++i) {
        Queue(InputEvent::Kind::PointerMove, centre + Vector2{20.0f * i, 0.0f});
        Frames(1);
    }
    Queue(InputEvent::Kind::PointerUp, centre);
    Frames(1);
    EXPECT_EQ(target.transform.Position(), held);
}

// A route whose ends meet becomes a circuit and back, each after its question; the finish pin
// then stands on the start.
// The map's junction options are drawn over it: each option with both control points gets one
// mark that spans its break and join points (lifted onto the road lines) and no farther.
TEST_F(RouteEditing, TheMapsJunctionOptionsAreDrawnFromBreakToJoin) {
    const auto options = World::GetJunctionOptions();
    ASSERT_FALSE(options.empty()) << "High Ridge has junctions";
    const float radius = Kelm::JunctionOption::MarkRadius * editor->junctionMarkScale;
    int drawn = 0;
    for (const auto& option : options) {
        SCOPED_TRACE(option->gameObject->name);
        const auto marks = option->EditorMarks();
        Engine::Transform* child = option->transform->Find(UIRouteEditor::JunctionMarksName);
        ASSERT_EQ(child != nullptr, marks.has_value());
        if (!marks)
            continue;
        ++drawn;
        auto renderer = child->gameObject->GetComponent<Engine::MeshRenderer>();
        ASSERT_TRUE(renderer);
        const Engine::Bounds bounds = renderer->WorldBounds();
        const Vector3 lift(0.0f, 1.0f, 0.0f);
        Engine::Bounds expected(marks->breakPoint + lift, Vector3::zero);
        expected.Encapsulate(marks->joinPoint + lift);
        for (const Vector3& corner : {expected.min(), expected.max()}) {
            EXPECT_TRUE(bounds.Contains(corner)) << corner.x << " " << corner.y << " " << corner.z;
        }
        // The spheres reach one radius past the points, not more.
        EXPECT_LE((bounds.max() - expected.max()).Magnitude(), radius * 1.8f);
        EXPECT_LE((expected.min() - bounds.min()).Magnitude(), radius * 1.8f);
        EXPECT_GE(bounds.extents.x, radius * 0.9f);
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(RouteEditing, ARouteWhoseEndsMeetTurnsIntoACircuitAndBack) {
    auto loop = std::make_shared<Kelm::Route>(*map->routes.Get("HighRidge-Flat"));
    loop->id = "HighRidge-TestLoop";
    loop->name = "Test Loop";
    loop->readOnly = false;
    std::vector<Vector3> path(loop->vectorPath.begin(), loop->vectorPath.begin() + 20);
    path.push_back(path.front() + Vector3(0.0f, 0.0f, 99.0f));
    loop->vectorPath = path;
    map->routes.Set(loop->id, loop);
    editor->SelectRoute(loop);
    Frames(5);
    ASSERT_EQ(editor->activeRoute->vectorPath.size(), path.size());
    const std::string cross = "UIStart/RouteEditor/" + std::string(UIRouteEditor::CircuitCrossPath);
    struct Step {
        const char* question;
        bool circuit;
    };
    for (const Step& step :
         {Step{"Are you sure you want to convert this route into a circuit?", true},
          Step{"Are you sure you want to un-circuit/break this route?", false}}) {
        SCOPED_TRACE(step.question);
        ASSERT_TRUE(harness.Click("UIStart/RouteEditor/PanelTopLeft/ButtonCircuit"));
        Frames();
        ASSERT_EQ(ConfirmText(), step.question);
        ui->ConfirmChoice();
        Frames();
        EXPECT_EQ(editor->activeRoute->circuit, step.circuit);
        EXPECT_EQ(harness.Get<Engine::Image>(cross).Enabled(), step.circuit);
        EXPECT_EQ(editor->GetSplineEndPoint() == editor->GetSplineStartPoint(), step.circuit);
    }
}

// Leaving with Back hands the working route to the screen that opened the editor and unloads
// the map; the set-up screen comes back. Without a route it only goes back.
TEST_F(RouteEditing, BackHandsTheRouteToTheOpenerAndUnloadsTheMap) {
    const std::string id = editor->activeRoute->id;
    ASSERT_TRUE(harness.Click("UIStart/RouteEditor/Panel/ButtonBack"));
    Frames();
    EXPECT_EQ(Race().routeId, id);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !editor->loadingScene; }, 2000));
    EXPECT_TRUE(start->IsMenuShowing("Racing"));
    EXPECT_FALSE(runtime.Find("RouteSplines"));
    EXPECT_FALSE(runtime.Find("UICamera")->GetComponent<Engine::Camera>()->Enabled());

    // With no route (a map without any), Back goes back and hands nothing over.
    OpenEditor();
    editor->activeRoute = nullptr;
    Race().routeId = "HighRidge-Flat";
    ASSERT_TRUE(harness.Click("UIStart/RouteEditor/Panel/ButtonBack"));
    Frames();
    EXPECT_EQ(Race().routeId, "HighRidge-Flat");
    EXPECT_TRUE(start->IsMenuShowing("Racing"));
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !editor->loadingScene; }, 2000));
    EXPECT_FALSE(editor->IsOpen());
}
