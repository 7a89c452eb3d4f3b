/*
 * Runs the route editor: it loads a map's scene, lists the map's routes, lets the player change
 * one and hands it back to the screen that asked. Opening starts a routine that prepares the scene
 * and then selects a route. Selecting clones the stored route into activeRoute, and spline, pins
 * and list are drawn from that working copy. Moved or added waypoints go through a path search
 * whose result becomes the new spline, and saving writes the copy through the Vendor. The flags
 * loadingScene, processingRoute and savingRoute hold back openings, selections and save taps while
 * one is running.
 */
#include "Scripts/UI/Menus/UIRouteEditor.h"

#include <algorithm>
#include <any>
#include <regex>

#include "Scripts/Core/ColorGenerator.h"
#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/PointGraphManager.h"
#include "Scripts/Routes/RouteFinder.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRouteButton.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/RouteEditorCamera.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UISensitiveButton.h"
#include "Scripts/World/World.h"
#include "engine/Render/Camera.h"
#include "engine/Render/MeshBuilder.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Render/SplineLineRenderer.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"

using Engine::GameObject;
using Engine::Log;
using Engine::Vector3;
using Kelm::Route;

void UIRouteEditor::Reflect(Engine::TypeBuilder<UIRouteEditor>& t) {
    t.Field("markerClickToDragWaitSecs", &UIRouteEditor::markerClickToDragWaitSecs)
        .Field("splineLineWidth", &UIRouteEditor::splineLineWidth)
        .Field("splineLineMaterial", &UIRouteEditor::splineLineMaterial)
        .Field("splineLineColorStart", &UIRouteEditor::splineLineColorStart)
        .Field("splineLineColorEnd", &UIRouteEditor::splineLineColorEnd)
        .Field("rcastMask", &UIRouteEditor::rcastMask)
        .Field("waypointTemplate", &UIRouteEditor::waypointTemplate)
        .Field("komTemplate", &UIRouteEditor::komTemplate)
        .Field("sprintTemplate", &UIRouteEditor::sprintTemplate);
    // Messages arrive by these strings, so a string has to stay as its senders write it even when
    // the method behind it is renamed.
    t.Message("OnShowMenuRouteEditor", &UIRouteEditor::OnShowMenuRouteEditor)
        .Message("OnHideMenuRouteEditor", &UIRouteEditor::OnHideMenuRouteEditor)
        .Message("BackButton", &UIRouteEditor::BackButton)
        .Message("SaveRouteTap", &UIRouteEditor::SaveRouteTap)
        .Message("AddNewRouteTap", &UIRouteEditor::AddNewRouteTap)
        .Message("DeleteRouteTap", &UIRouteEditor::DeleteRouteTap)
        .Message("CircuitConvertTap", &UIRouteEditor::CircuitConvertTap)
        .Message("FocusOnStartMarker", &UIRouteEditor::FocusOnStartMarker)
        .Message("FocusOnEndMarker", &UIRouteEditor::FocusOnEndMarker)
        .Message("HitBoxTapped", &UIRouteEditor::HitBoxTapped)
        .Message("HitBoxReleased", &UIRouteEditor::HitBoxReleased)
        .Message("InsertNewMarker", &UIRouteEditor::InsertNewMarker)
        .Message("StartDraggingMarker", &UIRouteEditor::StartDraggingMarker)
        .Message("StopDraggingMarker", &UIRouteEditor::StopDraggingMarker)
        .Message("DeleteCurrentTapMarkerSoft", &UIRouteEditor::DeleteCurrentTapMarkerSoft);
}

// BuildRouteList and ShowCircuitState silently skip a missing child, so a path that changes in the
// screen has to be changed here as well.
std::vector<ScreenPath> UIRouteEditor::RequiredPaths(const UIRouteEditor&) {
    return {Requires<UIList>(ListPath),
            Requires<Engine::Text>(MapNamePath),
            Requires<Engine::CanvasGroup>(AddMarkerPath),
            Requires<Engine::Image>(CircuitCrossPath),
            Requires<Engine::Button>("Panel/ButtonBack"),
            Requires<Engine::Button>("Panel/ButtonSave"),
            Requires<Engine::Button>("Panel/ButtonNew"),
            Requires<Engine::Button>("Panel/ButtonDelete"),
            Requires<Engine::Button>("PanelTopLeft/ButtonCircuit"),
            Requires<Engine::Button>("PanelTopLeft/ButtonFocusStart"),
            Requires<Engine::Button>("PanelTopLeft/ButtonFocusEnd"),
            Requires<Engine::Button>("PanelAddMarker/ButtonMarker"),
            Requires<Engine::Button>("PanelAddMarker/ButtonKOM"),
            Requires<Engine::Button>("PanelAddMarker/ButtonSprint")};
}

// --- Set-up -----------------------------------------------------------------------------

void UIRouteEditor::Start() {
    // LookUp goes first because it finds the add-marker panel that the next call is to hide.
    LookUp();
    HideAddMarkerPanel();
}

// Fills only the handles that are still empty, so tap handlers can call it each time at little
// cost and pick up objects that did not exist earlier. The order matters: startUI is reached
// through uiStart, and the two pin widgets through startMarker and finishMarker.
void UIRouteEditor::LookUp() {
    Engine::Runtime& runtime = gameObject->Owner();
    if (!ui)
        if (GameUI* global = GameUI::Instance())
            ui = global->SelfAs<GameUI>();
    if (!uiStart)
        if (UIStart* start = UIStart::Instance())
            uiStart = start->SelfAs<UIStart>();
    if (!startUI)
        if (UIStart* start = uiStart.Get())
            if (GameUI* container = start->StartUI())
                startUI = container->SelfAs<GameUI>();
    // Both components sit on the same object, so when either is missing both are fetched again.
    if (!camera || !reCamera) {
        if (Engine::Handle<GameObject> uiCamera = runtime.Find("UICamera")) {
            camera = uiCamera->GetComponent<Engine::Camera>();
            reCamera = uiCamera->GetComponent<RouteEditorCamera>();
        }
    }
    if (!camTarget)
        camTarget = runtime.Find("RouteEditorCamTarget");
    if (!startMarker)
        startMarker = runtime.Find("UIStart/Widgets/MapMarkerStart");
    if (!finishMarker)
        finishMarker = runtime.Find("UIStart/Widgets/MapMarkerFinish");
    if (GameObject* pin = startMarker.Get(); pin != nullptr && !startMarkerWidget)
        startMarkerWidget = pin->GetComponent<Widget>();
    if (GameObject* pin = finishMarker.Get(); pin != nullptr && !endMarkerWidget)
        endMarkerWidget = pin->GetComponent<Widget>();
    if (!addMarkerPopup)
        if (Engine::Transform* found = transform->Find(AddMarkerPath))
            addMarkerPopup = found->gameObject->Self();
    if (!panelTopLeft)
        if (Engine::Transform* found = transform->Find(TopLeftPath))
            panelTopLeft = found->gameObject->Self();
    if (!canvasGroup)
        canvasGroup = GetComponent<Engine::CanvasGroup>();
}

void UIRouteEditor::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

void UIRouteEditor::Notice(const std::string& message) const {
    if (GameUI* global = ui.Get())
        global->Notice(message);
}

// Without a working route nothing is editable. A read-only route becomes editable only through the
// world's TEST_EDIT_ALL switch, which applies to all routes alike.
bool UIRouteEditor::IsEditable() const {
    if (!activeRoute)
        return false;
    const World* world = World::Instance();
    return !activeRoute->readOnly || (world != nullptr && world->TEST_EDIT_ALL);
}

// --- Opening and leaving ----------------------------------------------------------------

void UIRouteEditor::ShowRouteEditor(std::shared_ptr<Kelm::Map> map,
                                    std::shared_ptr<Kelm::Route> route, GameObject* listener) {
    LookUp();
    // A map that is still loading or unloading must finish first, or two routines would work on
    // the same scene and handles.
    if (loadingScene)
        return;
    const RemoteAssetManager* assets = RemoteAssetManager::Instance();
    // Only a manager that exists and reports itself unready holds the opening back; with no
    // manager the editor opens.
    if (assets != nullptr && !assets->ReadyToPlay()) {
        Notice(NotReadyNotice);
        return;
    }
    if (!map) {
        Log::Warning("The route editor needs a map");
        return;
    }
    // The map is stored before the menu is shown, because OnShowMenuRouteEditor writes its name on
    // the screen. activeRoute is still the caller's object here and not yet a copy;
    // SelectDefaultRoute uses it only for its id.
    activeMap = std::move(map);
    activeRoute = std::move(route);
    listenerGob = listener != nullptr ? listener->Self() : Engine::Handle<GameObject>();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName, true);
    if (GameUI* global = ui.Get())
        global->Loading("Loading Map");
    // Set before the routine starts, so that further calls are turned away from this point until
    // MapLoadRoutine has finished.
    loadingScene = true;
    StartRoutine(MapLoadRoutine());
}

void UIRouteEditor::OnShowMenuRouteEditor() {
    if (activeMap)
        TableRows::SetTextAt(*gameObject, MapNamePath, activeMap->name);
    ShowMapArea(true);
}

void UIRouteEditor::OnHideMenuRouteEditor() {
    ShowMapArea(false);
}

// Shows or hides the map area and does the opposite with the start screen's title, so one call
// switches both.
void UIRouteEditor::ShowMapArea(bool shown) {
    // The map area lies under the pins, the pins under the screen's panels; the start
    // screen's title would float over the map.
    Engine::Runtime& runtime = gameObject->Owner();
    for (const char* path : {MapAreaPath, "UIStart/Title"}) {
        Engine::Handle<GameObject> found = runtime.Find(path);
        if (!found)
            continue;
        // A group is added on first use, so that an object without one can be shown and hidden in
        // the same way.
        auto group = found->GetComponent<Engine::CanvasGroup>();
        if (!group)
            group = found->AddComponent<Engine::CanvasGroup>();
        // Going through string_view compares the characters; two plain char pointers would compare
        // only their addresses.
        const bool visible = path == std::string_view(MapAreaPath) ? shown : !shown;
        if (visible)
            MenuScreens::ShowCanvasGroup(*group, path == std::string_view(MapAreaPath));
        else
            MenuScreens::HideCanvasGroup(*group, true, 0.0f);
    }
}

// Prepares the scene in a fixed order: load, strip and decorate, switch the camera on, select a
// route, and only then uncover the map by hiding the background and the loading screen.
Engine::Routine UIRouteEditor::MapLoadRoutine() {
    RemoveOrphanedEnvironmentTools();
    if (World* world = World::Instance()) {
        Engine::RoutineHandle load =
            world->LoadWorldScene(Kelm::WorldScene{activeMap->sceneId, activeMap->name});
        // The steps below search for objects by name and tag, so they have to wait until the map's
        // scene is in place.
        co_await load;
    }
    FilterMapScene();
    DrawJunctionOptions();
    SetupTerrainLoader();
    if (Engine::Camera* view = camera.Get())
        view->SetEnabled(true);
    pointGraph = PointGraphManager::Instance;
    SelectDefaultRoute();
    if (UIStart* start = uiStart.Get())
        start->HideBackground();
    if (GameUI* global = ui.Get())
        global->HideLoading();
    // Cleared last, since a new opening is accepted from here on.
    loadingScene = false;
}

void UIRouteEditor::RemoveOrphanedEnvironmentTools() {
    World::DestroyEnvironmentTools();
}

// Turns the loaded scene into an editing view: weather off, the scene's own camera removed, a
// coloured line added to each road, and objects tagged as unwanted in the editor destroyed.
void UIRouteEditor::FilterMapScene() {
    Engine::Runtime& runtime = gameObject->Owner();
    if (Engine::Handle<GameObject> weather = runtime.Find("Weather"))
        weather->SetActive(false);
    // The map is seen through the editor's own camera alone: the map scene's master camera
    // goes (the base scene's orbit rig stays, for the rides after the editor).
    if (Engine::Handle<GameObject> masterCamera = runtime.Find("Master Camera"))
        runtime.Destroy(*masterCamera);
    if (Engine::Handle<GameObject> roads = runtime.Find("RouteSplines")) {
        for (Engine::Transform* child : roads->transform.Children()) {
            GameObject& road = *child->gameObject;
            // A road that already has a line keeps it, so running this again on the same scene
            // adds no second one.
            if (road.GetComponent<Engine::SplineLineRenderer>())
                continue;
            auto line = road.AddComponent<Engine::SplineLineRenderer>();
            line->materialName = splineLineMaterial;
            line->widthMultiplier = splineLineWidth;
            // The colour is derived from the road's name and is the same at both ends, so a road
            // reads as one line and can be told from its neighbours.
            line->startColor = line->endColor = ColorGenerator::StringToColor(road.name);
        }
    }
    for (const Engine::Handle<GameObject>& hidden : runtime.FindObjectsWithTag("No Route Editor"))
        runtime.Destroy(*hidden);
}

void UIRouteEditor::DrawJunctionOptions() {
    const float radius = Kelm::JunctionOption::MarkRadius * junctionMarkScale;
    // The marks stand on the road lines, which lie a little above the road.
    const Vector3 lift(0.0f, 1.0f, 0.0f);
    for (const Engine::Handle<Kelm::JunctionOption>& option : World::GetJunctionOptions()) {
        const auto marks = option ? option->EditorMarks() : std::nullopt;
        // Options without marks are skipped, and so are those that already carry a child of this
        // name, which keeps a repeated call from stacking marks.
        if (!marks || option->transform->Find(JunctionMarksName) != nullptr)
            continue;
        Engine::MeshBuilder mesh(JunctionMarksName);
        mesh.Sphere(marks->breakPoint + lift, radius, Kelm::JunctionOption::BreakColor)
            .Sphere(marks->joinPoint + lift, radius, Kelm::JunctionOption::JoinColor);
        // A link between two equal points would have no length and no direction, so it is drawn
        // only when they differ. Its radius is a quarter of the mark's: marks of radius 4 are
        // joined by a bar of radius 1.
        if (marks->breakPoint != marks->joinPoint)
            mesh.Cylinder(marks->breakPoint + lift, marks->joinPoint + lift, radius * 0.25f,
                          Kelm::JunctionOption::LineColor);
        // Built in world space on an object at the origin, then hung under the option so that
        // it goes with the map.
        Engine::Handle<GameObject> drawn = gameObject->Owner().CreateObject(JunctionMarksName);
        Engine::MeshRenderer::Show(*drawn, mesh.Build(), Engine::Color::white, splineLineMaterial);
        drawn->transform.SetParent(option->transform, true);
    }
}

// Turns streaming off and asks for the whole terrain in its imposter form, because the editor's
// camera may look at any part of the map and not just the surroundings of a rider.
void UIRouteEditor::SetupTerrainLoader() {
    Engine::Handle<GameObject> found = gameObject->Owner().Find("Terrain Streaming");
    if (!found)
        return;
    if (auto streaming = found->GetComponent<Kelm::Terrain::TerrainStreaming>()) {
        streaming->streamingEnabled = false;
        streaming->loadAllImpostersOnStart = true;
        streaming->LoadAll(Kelm::Terrain::LoadingMode::Imposter);
    }
}

// Picks the route to start with: the one the caller passed, else the map's default, else the first
// in the map's list.
void UIRouteEditor::SelectDefaultRoute() {
    if (!activeMap || activeMap->routes.Empty()) {
        SelectRoute(nullptr);
        return;
    }
    if (!activeRoute)
        activeRoute = activeMap->GetDefaultRoute();
    std::shared_ptr<Route> chosen;
    // The route is looked up again by id, so that the selection works on the map's own entry and
    // not on an object that may come from elsewhere.
    if (activeRoute)
        chosen = activeMap->routes.Get(activeRoute->id);
    if (!chosen)
        chosen = activeMap->routes.begin()->second;
    // The route given is not yet the working copy; selecting it makes that copy.
    activeRoute = nullptr;
    SelectRoute(chosen);
}

void UIRouteEditor::BackButton() {
    LookUp();
    Click();
    // With no route there is nothing to hand back; the listener expects a route.
    if (activeRoute) {
        // The listener receives the working copy, with changes that may not have been saved, as
        // leaving by this button writes nothing. The any holds its own shared pointer, so the
        // route outlives the clearing of activeRoute below.
        if (GameObject* listener = listenerGob.Get())
            listener->SendMessage("OnRouteSelected", std::any(activeRoute),
                                  Engine::SendMessageOptions::RequireReceiver);
    } else if (GameUI* start = startUI.Get()) {
        start->ShowPreviousMenu();
    }
    HideRouteEditor();
}

// Clears the route at once and leaves the scene to the routine. With routeEditorLoaded false, the
// first selection after the next opening does not try to save anything beforehand.
void UIRouteEditor::HideRouteEditor() {
    activeRoute = nullptr;
    routeEditorLoaded = false;
    if (GameUI* global = ui.Get())
        global->Loading("Unloading Map");
    StartRoutine(UnloadRoutine());
}

// Takes down what MapLoadRoutine and the selection built. loadingScene stays set throughout, so
// the editor cannot be opened again halfway.
Engine::Routine UIRouteEditor::UnloadRoutine() {
    loadingScene = true;
    if (Engine::Camera* view = camera.Get())
        view->SetEnabled(false);
    // The spline object goes before the scenes do, and the handle is emptied so that later checks
    // of currentSpline find nothing.
    if (GameObject* spline = currentSpline ? currentSpline->gameObject : nullptr)
        gameObject->Owner().Destroy(*spline);
    currentSpline = {};
    if (World* world = World::Instance())
        co_await world->StartRoutine(world->UnloadAllGameScenes());
    HideMarkers();
    ClearWaypointMarkers();
    tapMarker.reset();
    if (UIStart* start = uiStart.Get())
        start->ShowBackground();
    if (GameUI* global = ui.Get())
        global->HideLoading();
    RemoveOrphanedEnvironmentTools();
    // Map and graph are dropped only after the scene is gone. PlaceEndPins already stands still by
    // then, because HideRouteEditor has cleared activeRoute.
    activeMap = nullptr;
    pointGraph = nullptr;
    loadingScene = false;
}

// --- Route selection and the spline -------------------------------------------------------

void UIRouteEditor::SelectRoute(std::shared_ptr<Kelm::Route> route) {
    // A selection made while another is in progress is dropped, not queued.
    if (processingRoute)
        return;
    StartRoutine(ProcessRouteSelect(std::move(route)));
}

// The argument is looked up among the ids under which the map keeps its routes, not among their
// display names.
void UIRouteEditor::SelectRouteByName(const std::string& routeId) {
    if (activeMap)
        SelectRoute(activeMap->routes.Get(routeId));
}

// Saves the route being left, then makes a working copy of the new one and redraws everything from
// it. The pointer is taken by value so that the route stays alive while the routine is suspended.
Engine::Routine UIRouteEditor::ProcessRouteSelect(std::shared_ptr<Kelm::Route> route) {
    processingRoute = true;
    if (activeRoute && routeEditorLoaded) {
        // The flag is raised here, before the save starts, so that the loop below waits for it.
        // SaveRoute lowers it at its end even when there was nothing to write; otherwise the wait
        // would never finish. Passing false keeps the save from leaving the screen.
        savingRoute = true;
        StartRoutine(SaveRoute(false));
    }
    while (savingRoute)
        co_await Engine::NextFrame{};
    // Each early exit has to lower processingRoute, or SelectRoute would refuse all later
    // selections.
    if (!route) {
        processingRoute = false;
        co_return;
    }
    // Looked up after the wait, so that a save which touched the map's list is taken into account.
    // A route that is not in the list cannot be edited.
    std::shared_ptr<Route> stored = activeMap ? activeMap->routes.Get(route->id) : nullptr;
    if (!stored) {
        Log::Error("{} not present in active map routes list.", route->id);
        processingRoute = false;
        co_return;
    }
    // Forgets the pin last touched, so that PlaceEndPins does not take an end pin of the new route
    // for one being dragged.
    tapMarker.reset();
    // Edits go to a clone, so the stored route keeps its values while the player tries things out.
    // The id is set to the stored one because list rows, deletion and later lookups match the two
    // by id.
    activeRoute = std::make_shared<Route>(stored->Clone());
    activeRoute->id = stored->id;
    // Makes UpdateRouteSpline centre the camera this once; after an ordinary edit the view stays
    // where the player left it.
    newRouteSelected = true;
    UpdateRouteSpline(activeRoute->vectorPath);
    DrawWaypointMarkers();
    ShowMarkers();
    pointGraph = PointGraphManager::Instance;
    BuildRouteList();
    ShowCircuitState();
    processingRoute = false;
    routeEditorLoaded = true;
}

// Replaces the drawn curve with one through the given points and brings everything that depends on
// it up to date: the route's path and figures, the list, the line's look and the pins' places.
// Both a selection and a finished path search end up here.
void UIRouteEditor::UpdateRouteSpline(const std::vector<Vector3>& points) {
    if (GameObject* old = currentSpline ? currentSpline->gameObject : nullptr)
        gameObject->Owner().Destroy(*old);
    currentSpline = SplineMaker::CollateIntoSpline(points);
    if (GameSpline* spline = currentSpline.Get()) {
        spline->gameObject->layer = SplineLayer;
        spline->gameObject->name = SplineName;
    }
    // Length and elevation are measured on the new spline, so they change only together with the
    // path. Without a spline the route keeps its old path and figures.
    if (activeRoute && currentSpline) {
        activeRoute->vectorPath = points;
        activeRoute->length = SplineMaker::GetSplineLength(*currentSpline);
        activeRoute->elevation = SplineMaker::GetSplineElevation(*currentSpline, 0, -1);
    }
    BuildRouteList();
    if (newRouteSelected)
        UpdateCameraCenter(false);
    if (GameSpline* spline = currentSpline.Get()) {
        auto line = spline->gameObject->AddComponent<Engine::SplineLineRenderer>();
        // Drawn 1.4 times as wide as the road lines, so that the route stands out on top of them:
        // a road width of 10 gives 14.
        line->widthMultiplier = splineLineWidth * 1.4f;
        line->lift = 1.0f;
        line->materialName = splineLineMaterial;
        line->startColor = splineLineColorStart;
        line->endColor = splineLineColorEnd;
    }
    PlaceEndPins();
    for (WaypointMarker* pin : Pins()) {
        // Each pin is tied to the control point nearest to its map position. SaveRoute writes
        // these two values, so they must be taken afresh from every new spline; those from the old
        // curve would describe other places.
        if (auto cp = SplineMaker::GetClosestControlPointOnSpline(pin->mapPosition,
                                                                  currentSpline.Get())) {
            pin->tfOnSpline = cp->TF();
            pin->distanceOnSpline = cp->Distance();
            if (Engine::Handle<GameObject> sphere = gameObject->Owner().Find("SphereX"))
                sphere->transform.SetPosition(cp->ThreadSafePosition());
        }
    }
    newRouteSelected = false;
}

// Gives the zero vector when there is no spline or it has no control points, so callers always get
// a position but cannot tell that case from a real point at the origin.
Vector3 UIRouteEditor::GetSplineStartPoint() const {
    const GameSpline* spline = currentSpline.Get();
    if (spline == nullptr || spline->ControlPointCount() == 0)
        return Vector3::zero;
    return spline->ControlPoint(0)->ThreadSafePosition();
}

Vector3 UIRouteEditor::GetSplineEndPoint() const {
    const GameSpline* spline = currentSpline.Get();
    if (spline == nullptr || spline->ControlPointCount() == 0)
        return Vector3::zero;
    // A circuit ends where it starts, so both end pins share a place and UpdateRoute searches a
    // path that leads back to the start.
    if (activeRoute && activeRoute->circuit)
        return GetSplineStartPoint();
    return spline->ControlPoint(spline->ControlPointCount() - 1)->ThreadSafePosition();
}

// Rebuilds the route from its pins: it collects start, waypoints in sorted order and end, and
// starts a path search through them. The current spline stays until the search succeeds.
void UIRouteEditor::UpdateRoute() {
    Vector3 start = GetSplineStartPoint();
    Vector3 end = GetSplineEndPoint();
    // An end pin that was last touched may have been moved away from the old spline, so its own
    // map position counts. The other end is still read from the spline.
    if (tapMarker && tapMarker->name == "start") {
        if (auto pin = startMarker ? startMarker->GetComponent<WaypointMarker>() : nullptr)
            start = pin->mapPosition;
    } else if (tapMarker && tapMarker->name == "end") {
        if (auto pin = finishMarker ? finishMarker->GetComponent<WaypointMarker>() : nullptr)
            end = pin->mapPosition;
    }
    // Only pins of type Marker shape the path. The others merely lie on it, so they are kept out
    // of the sorting and of the search.
    std::vector<Engine::Handle<WaypointMarker>> waypoints, others;
    for (const auto& pin : waypointMarkers) {
        if (!pin)
            continue;
        (pin->type == Kelm::WaypointType::Marker ? waypoints : others).push_back(pin);
    }
    const WaypointsSorted sorted = RouteFinder::SortWaypoints(waypoints);
    // Numbers follow the sorted order from 1. With two Markers and one pin of another type, the
    // Markers become 1 and 2, the third pin moves to the end of waypointMarkers without a new
    // number, and the search gets four points: start, both Markers, end.
    int number = 1;
    for (const auto& pin : sorted.markers)
        pin->SetNumber(number++);
    waypointMarkers = sorted.markers;
    waypointMarkers.insert(waypointMarkers.end(), others.begin(), others.end());

    std::vector<Vector3> points{start};
    points.insert(points.end(), sorted.positions.begin(), sorted.positions.end());
    points.push_back(end);
    // All nodes are opened again before the search, so that nodes closed earlier cannot block the
    // new path.
    if (pointGraph) {
        Engine::PointGraph& graph = pointGraph->Graph();
        for (int node = 0; node < graph.NodeCount(); ++node)
            graph.SetWalkable(node, true);
    }
    // The moved pin is remembered now, because tapMarker may point to another pin or be empty by
    // the time the result arrives.
    Engine::Handle<WaypointMarker> moved;
    if (tapMarker)
        if (GameObject* pin = tapMarker->marker.Get())
            moved = pin->GetComponent<WaypointMarker>();
    // The callback holds a handle in place of a bare this, since the editor may be gone before the
    // search ends.
    const Engine::Handle<UIRouteEditor> self = SelfAs<UIRouteEditor>();
    StartRoutine(RouteFinder::CollatePath(points, [self, moved](RouteFinderResult result) {
        UIRouteEditor* editor = self.Get();
        if (editor == nullptr)
            return;
        if (GameUI* global = editor->ui.Get())
            global->HideLoadingMini();
        // After a failed search only the moved pin's map position is put back. Route and spline
        // were never touched, so the old course remains valid.
        if (result.pathError) {
            if (WaypointMarker* pin = moved.Get())
                pin->mapPosition = pin->mapPositionOld;
            editor->Notice(RouteFailedNotice);
            return;
        }
        if (WaypointMarker* pin = moved.Get())
            if (auto widget = pin->GetComponent<Widget>())
                widget->SetWorldPos(pin->mapPosition);
        // A search without an error can still yield no points; the current spline is then kept.
        if (result.vectorPath.empty()) {
            Log::Info("Unable to create a route");
            return;
        }
        editor->UpdateRouteSpline(result.vectorPath);
    }));
}

void UIRouteEditor::Update() {
    // forceUpdateRoute holds the time of a request, and zero means there is none. The route is
    // rebuilt on the first frame more than a second later: a request stamped 12.0 runs just after
    // 13.0. It is reset before the call so that the rebuild happens once.
    if (forceUpdateRoute > 0.0 && Engine::Time::TimeSinceStart() > forceUpdateRoute + 1.0) {
        forceUpdateRoute = 0.0;
        UpdateRoute();
    }
    PlaceEndPins();
    UpdateScreenTap();
    UpdateDragMarker();
}

// Runs on each frame and after each new spline. It moves only the widgets on the screen, never the
// route itself.
void UIRouteEditor::PlaceEndPins() {
    if (!currentSpline || !activeMap || !activeRoute)
        return;
    // A pin being dragged stands where the pointer puts it.
    const bool startHeld = tapMarker && tapMarker->name == "start" && tapMarker->dragging;
    const bool endHeld = tapMarker && tapMarker->name == "end" && tapMarker->dragging;
    if (Widget* widget = startMarkerWidget.Get(); widget != nullptr && !startHeld)
        widget->SetWorldPos(GetSplineStartPoint());
    if (Widget* widget = endMarkerWidget.Get(); widget != nullptr && !endHeld)
        widget->SetWorldPos(GetSplineEndPoint());
}

// --- Route list -------------------------------------------------------------------------

void UIRouteEditor::BuildRouteList() {
    UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath);
    if (list == nullptr || !activeMap)
        return;
    // Rows are collected first, leaving out empty entries, so the callbacks below can use their
    // route without a check.
    std::vector<std::shared_ptr<Route>> rows;
    for (const auto& [id, route] : activeMap->routes) {
        if (route)
            rows.push_back(route);
    }
    const Engine::Handle<UIRouteEditor> self = SelfAs<UIRouteEditor>();
    list->Build<std::shared_ptr<Route>>(
        rows,
        [self](const std::shared_ptr<Route>& route) {
            if (UIRouteEditor* editor = self.Get()) {
                editor->Click();
                editor->SelectRouteByName(route->id);
            }
        },
        [self, list](const std::shared_ptr<Route>& stored, GameObject& row, int) {
            UIRouteEditor* editor = self.Get();
            if (editor == nullptr)
                return;
            // The row of the route being edited shows the working copy, so a new length or circuit
            // state is visible before it is saved. Other rows show what the map has stored.
            const bool working = editor->activeRoute && editor->activeRoute->id == stored->id;
            const Route& route = working ? *editor->activeRoute : *stored;
            TableRows::SetTextAt(row, "Name", route.name);
            TableRows::SetTextAt(row, "Dist",
                                 Engine::NumberFormat::Format(route.LengthKm(), "0.0") + "km");
            TableRows::SetTextAt(row, "Elev",
                                 Engine::NumberFormat::Format(route.ElevationM(), "0") + "m");
            if (auto* lock = TableRows::ComponentAt<Engine::Image>(row, "Lock"))
                lock->SetEnabled(route.readOnly);
            if (auto* circuit = TableRows::ComponentAt<Engine::Image>(row, "Circuit"))
                circuit->SetEnabled(route.circuit);
            // A row that already has the component keeps it, so building the list again does not
            // pile up several on one row.
            if (!row.GetComponent<UIRouteButton>())
                row.AddComponent<UIRouteButton>();
            if (working)
                list->ScrollTo(row);
        });
}

// --- Circuit, new, delete, save, focus ----------------------------------------------------

void UIRouteEditor::ShowCircuitState() {
    if (auto* cross = TableRows::ComponentAt<Engine::Image>(*gameObject, CircuitCrossPath))
        cross->SetEnabled(activeRoute && activeRoute->circuit);
}

// Changes the flag on the working copy only. The path keeps its points; the difference shows in
// GetSplineEndPoint and lasts beyond the session only through SaveRoute.
void UIRouteEditor::SetRouteCircuitStatus(bool circuit) {
    if (activeRoute)
        activeRoute->circuit = circuit;
    ShowCircuitState();
    BuildRouteList();
}

void UIRouteEditor::CircuitConvertTap() {
    LookUp();
    Click();
    GameUI* global = ui.Get();
    const GameSpline* spline = currentSpline.Get();
    if (!activeRoute || spline == nullptr || spline->ControlPointCount() == 0 || global == nullptr)
        return;
    const Engine::Handle<UIRouteEditor> self = SelfAs<UIRouteEditor>();
    // Breaking a circuit needs no check of distances, so it is offered right away; only the other
    // direction has a condition.
    if (activeRoute->circuit) {
        global->Confirm("Are you sure you want to un-circuit/break this route?", [self] {
            if (UIRouteEditor* editor = self.Get())
                editor->SetRouteCircuitStatus(false);
        });
        return;
    }
    const Vector3 first = spline->ControlPoint(0)->ThreadSafePosition();
    const Vector3 last =
        spline->ControlPoint(spline->ControlPointCount() - 1)->ThreadSafePosition();
    // Closing the route adds no stretch of road, so its two ends must already lie within
    // CircuitGap of each other. A distance exactly equal to it is accepted.
    if (Vector3::Distance(first, last) > CircuitGap) {
        global->Notice(
            "The start and end points need to be closer together to convert the route to a "
            "circuit");
        return;
    }
    global->Confirm("Are you sure you want to convert this route into a circuit?", [self] {
        if (UIRouteEditor* editor = self.Get())
            editor->SetRouteCircuitStatus(true);
    });
}

// regex_match requires the whole name to fit the rule, not just a part of it. The expression is
// built once, on the first call.
bool UIRouteEditor::IsValidRouteName(const std::string& name) {
    static const std::regex rule(NameRule);
    return std::regex_match(name, rule);
}

// Picks a random stretch of consecutive nodes and cuts it where its length would pass
// RandomRunLimit. Three nodes or fewer give an empty result; longer input gives at least one node.
std::vector<Vector3> UIRouteEditor::RandomRun(const std::vector<Vector3>& nodes) {
    const int n = static_cast<int>(nodes.size());
    if (n <= 3) {
        Log::Error("Not enough node points to select a random range.");
        return {};
    }
    // The start falls in the first half. With 10 nodes it is one of 0 to 4, and a start of 4 puts
    // the end between 7 and 9. The fallback below applies to 4 nodes with a start of 1: the end is
    // then 3 and the run has three nodes.
    const int first = GameRandom::Range(0, n / 2);
    // [first + 3, n) is empty when first is n - 3 or later: the run then ends at the last node.
    const int last = first + 3 < n ? GameRandom::Range(first + 3, n) : n - 1;
    float total = 0.0f;
    for (int i = first; i < last; ++i)
        total += Vector3::Distance(nodes[i], nodes[i + 1]);
    Log::Info("Initial selection from index {} to {} has cumulative distance: {:.2f} m.", first,
              last, total);
    int end = last;
    if (total > RandomRunLimit) {
        float running = 0.0f;
        end = first;
        // Whole steps are added while the sum stays within the limit. With a start of 2, steps of
        // 40 each and a limit of 100, the sum reaches 80 at node 4 and the third step is refused,
        // so end is 4. If the very first step is too long, end stays at first and the run is a
        // single node.
        for (int i = first; i < last; ++i) {
            const float step = Vector3::Distance(nodes[i], nodes[i + 1]);
            if (running + step > RandomRunLimit)
                break;
            running += step;
            end = i + 1;
        }
        total = running;
        Log::Info("Trimmed selection: new end index is {} with cumulative distance: {:.2f} m.", end,
                  total);
    }
    const int count = end - first + 1;
    Log::Info("Final selection from index {} to {} (node count: {}).", first, end, count);
    if (count <= 3)
        Log::Warning("Final path selection has fewer than 4 nodes after enforcing the 3km limit.");
    // end is the last node kept, while an iterator range stops before its end, hence the added
    // one.
    return {nodes.begin() + first, nodes.begin() + end + 1};
}

// Makes a route along a random stretch of the map's road points and selects it. It returns false
// without changing anything when the name, the map or the points do not allow it.
bool UIRouteEditor::AddNewRoute(const std::string& name) {
    if (name.empty()) {
        Notice("New routes need a name");
        return false;
    }
    if (!IsValidRouteName(name)) {
        Notice("Route names can only contain letters and digits");
        return false;
    }
    if (!activeMap)
        return false;
    std::vector<Vector3> nodes;
    // Nodes are taken in index order, because RandomRun measures from each entry to the next.
    // Without a graph the list stays empty and ends in the notice below.
    if (pointGraph) {
        const Engine::PointGraph& graph = pointGraph->Graph();
        for (int node = 0; node < graph.NodeCount(); ++node)
            nodes.push_back(graph.NodePosition(node));
    }
    std::vector<Vector3> run = RandomRun(nodes);
    // A run of one point cannot be ridden: no route rather than a broken one.
    if (run.size() < 2) {
        Notice("This map has too few road points for a random route");
        return false;
    }
    auto route = std::make_shared<Route>();
    route->id = Kelm::DataManagement::GenerateUUID();
    route->name = name;
    route->mapId = activeMap->sceneId;
    // Stays false until SaveRoute has written the route for the first time.
    route->created = false;
    route->readOnly = false;
    route->vectorPath = std::move(run);
    // The route must be in the map's list before it is selected, because ProcessRouteSelect
    // rejects one it cannot find there.
    activeMap->routes.Set(route->id, route);
    BuildRouteList();
    SelectRoute(route);
    return true;
}

void UIRouteEditor::AddNewRouteTap() {
    LookUp();
    Click();
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    const Engine::Handle<UIRouteEditor> self = SelfAs<UIRouteEditor>();
    global->Input("Name of new route", [self](const std::string& name) {
        if (UIRouteEditor* editor = self.Get())
            editor->AddNewRoute(name);
    });
}

void UIRouteEditor::DeleteRouteTap() {
    LookUp();
    Click();
    if (!activeRoute)
        return;
    // The same rule decides on deleting and on saving, so a read-only route can be neither removed
    // nor overwritten.
    if (!IsEditable()) {
        Notice(CantDeleteNotice);
        return;
    }
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    const Engine::Handle<UIRouteEditor> self = SelfAs<UIRouteEditor>();
    // The answer may come much later, so the callback checks editor, route and map again.
    global->Confirm("Are you sure you want to delete the route " + activeRoute->name + "?", [self] {
        UIRouteEditor* editor = self.Get();
        if (editor == nullptr || !editor->activeRoute || !editor->activeMap)
            return;
        // Keeps the route alive until the Vendor has dealt with it, since activeRoute is emptied
        // below.
        std::shared_ptr<Route> gone = editor->activeRoute;
        editor->activeMap->routes.Remove(gone->id);
        if (Vendor* store = Vendor::Instance())
            store->DeleteRoute(gone, false);
        // Must be empty before the next selection: ProcessRouteSelect first saves activeRoute,
        // which would write the deleted route back.
        editor->activeRoute = nullptr;
        editor->BuildRouteList();
        editor->SelectRoute(editor->activeMap->GetDefaultRoute());
        // With no routes left there is nothing to select and so nothing that would redraw the
        // pins; those of the deleted route are taken away here.
        if (editor->activeMap->routes.Empty()) {
            editor->ClearWaypointMarkers();
            editor->HideMarkers();
        }
    });
}

void UIRouteEditor::SaveRouteTap() {
    LookUp();
    Click();
    // A second tap during a save would start a second routine, and both would end by leaving the
    // screen.
    if (savingRoute)
        return;
    SaveActiveRoute(true);
}

void UIRouteEditor::SaveActiveRoute(bool isButton) {
    StartRoutine(SaveRoute(isButton));
}

// Writes the working copy if it may be written, and lowers savingRoute on every path, because
// ProcessRouteSelect waits for that. With isButton it also leaves the editor afterwards.
Engine::Routine UIRouteEditor::SaveRoute(bool isButton) {
    // A route of fewer than two points has no path to ride: it is never written.
    const bool writable = activeRoute && IsEditable() && activeRoute->vectorPath.size() >= 2;
    if (writable) {
        savingRoute = true;
        if (GameUI* global = ui.Get())
            global->LoadingMini("Loading");
        co_await Engine::WaitForSeconds{0.25f};
        // Checked again because the route may have been cleared during the pause above.
        if (activeRoute) {
            // The waypoints are rebuilt from the pins on the map, so pins that were deleted drop
            // out and moved ones get their new place on the spline.
            activeRoute->waypoints.clear();
            for (const auto& pin : waypointMarkers)
                if (pin)
                    activeRoute->AddWaypoint(pin->type, pin->tfOnSpline, pin->distanceOnSpline);
            activeRoute->created = true;
            if (Vendor* store = Vendor::Instance())
                store->SaveRoute(activeRoute, true);
        }
        co_await Engine::WaitForSeconds{0.25f};
        if (GameUI* global = ui.Get())
            global->HideLoadingMini();
    } else if (activeRoute && IsEditable()) {
        Log::Warning("Route {} has fewer than two points and is not saved", activeRoute->id);
    }
    // Comes after the writing, because BackButton hands the route over and then clears it. A route
    // that may not be written is left in the same way, so the button closes the editor in either
    // case.
    if (isButton)
        BackButton();
    savingRoute = false;
}

// zoom runs from 0 for the nearest distance to 1 for the farthest. With limits of 50 and 550, the
// 0.1 used for the end pins gives a distance of 100.
void UIRouteEditor::CameraFocusOnPos(const Vector3& position, float zoom) {
    if (GameObject* target = camTarget.Get())
        target->transform.SetPosition(position);
    if (RouteEditorCamera* cam = reCamera.Get()) {
        cam->ResetTargetPos();
        cam->distance = cam->minDistance + (cam->maxDistance - cam->minDistance) * zoom;
    }
}

void UIRouteEditor::FocusOnStartMarker() {
    LookUp();
    if (!activeRoute) {
        Notice("Select a route first");
        return;
    }
    Click();
    CameraFocusOnPos(GetSplineStartPoint(), 0.1f);
}

void UIRouteEditor::FocusOnEndMarker() {
    LookUp();
    if (!activeRoute) {
        Notice("Select a route first");
        return;
    }
    Click();
    CameraFocusOnPos(GetSplineEndPoint(), 0.1f);
}

// Gives the middle of the box around all control points, or a fallback object's place when there
// is no route to show, or the zero vector when that object is missing too.
Vector3 UIRouteEditor::GetCameraCenter() const {
    const GameSpline* spline = currentSpline.Get();
    if (!activeRoute || spline == nullptr || spline->ControlPointCount() == 0) {
        if (Engine::Handle<GameObject> fallback =
                gameObject->Owner().Find("DefaultRouteEditorTarget"))
            return fallback->transform.Position();
        return Vector3::zero;
    }
    // Using the box and not the average keeps a winding part with many points from pulling the
    // view towards it. Corners (0, 0, 0) and (100, 20, 40) give (50, 10, 20).
    Vector3 low = spline->ControlPoint(0)->ThreadSafePosition(), high = low;
    for (int i = 1; i < spline->ControlPointCount(); ++i) {
        const Vector3 p = spline->ControlPoint(i)->ThreadSafePosition();
        low = Vector3::Min(low, p);
        high = Vector3::Max(high, p);
    }
    return (low + high) * 0.5f;
}

void UIRouteEditor::UpdateCameraCenter(bool smooth) {
    LookUp();
    if (GameObject* target = camTarget.Get())
        target->transform.SetPosition(GetCameraCenter());
    if (RouteEditorCamera* cam = reCamera.Get()) {
        // The camera's target position is reset only for a change that is not smooth; the
        // orientation is reset in both cases.
        if (!smooth)
            cam->ResetTargetPos();
        cam->ResetOrientation();
    }
}

// The camera must hold still while a pin is dragged, as the same pointer movement would otherwise
// shift the map beneath it, and while the loading menu is open.
bool UIRouteEditor::IsBusyCantMoveCamera() const {
    const GameUI* start = startUI.Get();
    return IsMarkerDragging() || (start != nullptr && start->IsMenuShowing("Loading"));
}

TAVRIN_REGISTER_COMPONENT(UIRouteEditor);
TAVRIN_SCREEN_CONTRACT(UIRouteEditor);
