#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/WaypointMarker.h"
#include "Scripts/UI/Menus/UIRouteTapMarker.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/Graph/ObjectPointGraph.h"

class GameUI;
class RouteEditorCamera;
class UIStart;
namespace Engine {
class Camera;
}

// The route editor "RouteEditor": the routes of one map, edited over the map seen from above.
// It loads the map's world scene behind the start interface, draws the roads as coloured
// lines and the working route as a thicker one between a start and a finish pin, and lets the
// player place, drag and delete waypoint, KOM and sprint pins; each move finds the route again
// along the roads. It also makes random new routes, circuits, deletes and saves routes. When
// the player leaves, the screen that opened it receives "OnRouteSelected" with the route.
class UIRouteEditor : public Engine::Component {
    TAVRIN_COMPONENT(UIRouteEditor, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRouteEditor>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRouteEditor& screen);

    static constexpr const char* MenuName = "RouteEditor";
    static constexpr const char* ListPath = "Panel/Routes";
    static constexpr const char* MapNamePath = "Panel/MapName";
    static constexpr const char* AddMarkerPath = "PanelAddMarker";
    static constexpr const char* TopLeftPath = "PanelTopLeft";
    static constexpr const char* CircuitCrossPath = "PanelTopLeft/ButtonCircuit/Cross";
    static constexpr const char* SplineName = "RouteEditorSpline";
    static constexpr int SplineLayer = 20;
    static constexpr const char* NotReadyNotice =
        "Essential content must be downloaded before editing routes";
    static constexpr const char* CantEditNotice = "You can't edit this route";
    static constexpr const char* CantDeleteNotice = "You can not delete this route";
    static constexpr const char* RouteFailedNotice =
        "Could not calculate route with those pin positions";
    static constexpr const char* NameRule = "^[A-Za-z0-9 _]*[A-Za-z0-9][A-Za-z0-9 _]*$";
    // The longest random new route, in world units.
    static constexpr float RandomRunLimit = 3000.0f;
    // How close the ends must be for a circuit, in world units.
    static constexpr float CircuitGap = 100.0f;
    // A drop moved less than this (world units) changes nothing.
    static constexpr float MinimumPinMove = 10.0f;
    // The object drawing a junction option, a child of the option's own.
    static constexpr const char* JunctionMarksName = "JunctionMarks";

    // --- State ---
    std::shared_ptr<Kelm::Map> activeMap;
    std::shared_ptr<Kelm::Route> activeRoute;
    Engine::Handle<Engine::GameObject> listenerGob;
    Engine::Handle<GameSpline> currentSpline;
    std::vector<Engine::Handle<WaypointMarker>> waypointMarkers;
    std::optional<UIRouteTapMarker> tapMarker;
    std::optional<ScreenTap> screenTap;
    std::shared_ptr<Engine::ObjectPointGraph> pointGraph;
    bool loadingScene = false;
    bool processingRoute = false;
    bool savingRoute = false;
    bool routeEditorLoaded = false;
    bool newRouteSelected = true;
    double forceUpdateRoute = 0.0;

    // --- Settings ---
    float markerClickToDragWaitSecs = 0.4f;
    float splineLineWidth = 10.0f;
    std::string splineLineMaterial = "Line";
    Engine::Color splineLineColorStart{0.1f, 0.9f, 0.2f, 1.0f};
    Engine::Color splineLineColorEnd{0.95f, 0.15f, 0.1f, 1.0f};
    // The junction options' marks are drawn this many times their own size, so that they
    // show from the height the editor looks down from.
    float junctionMarkScale = 80.0f;
    int rcastMask = -1;
    Engine::Handle<Engine::GameObject> waypointTemplate;
    Engine::Handle<Engine::GameObject> komTemplate;
    Engine::Handle<Engine::GameObject> sprintTemplate;

    // --- Scene references, taken at start ---
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<UIStart> uiStart;
    Engine::Handle<Engine::Camera> camera;
    Engine::Handle<RouteEditorCamera> reCamera;
    Engine::Handle<Engine::GameObject> camTarget;
    Engine::Handle<Engine::GameObject> startMarker;
    Engine::Handle<Engine::GameObject> finishMarker;
    Engine::Handle<Widget> startMarkerWidget;
    Engine::Handle<Widget> endMarkerWidget;
    Engine::Handle<Engine::GameObject> addMarkerPopup;
    Engine::Handle<Engine::GameObject> panelTopLeft;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;

    // --- Opening and leaving ---
    void ShowRouteEditor(std::shared_ptr<Kelm::Map> map, std::shared_ptr<Kelm::Route> route,
                         Engine::GameObject* listener);
    void OnShowMenuRouteEditor();
    void OnHideMenuRouteEditor();
    // The map area behind the pins that takes the long press ("UIStart/RouteEditorMap").
    static constexpr const char* MapAreaPath = "UIStart/RouteEditorMap";
    void BackButton();
    void HideRouteEditor();
    bool IsOpen() const { return activeMap != nullptr; }

    // --- Buttons ---
    void SaveRouteTap();
    void SaveActiveRoute(bool isButton);
    void AddNewRouteTap();
    void DeleteRouteTap();
    void CircuitConvertTap();
    void FocusOnStartMarker();
    void FocusOnEndMarker();

    // --- Routes ---
    void SelectRoute(std::shared_ptr<Kelm::Route> route);
    void SelectRouteByName(const std::string& routeId);
    std::shared_ptr<Kelm::Route> GetActiveRoute() const { return activeRoute; }
    // A new route named so, its path a random run of road points; false (with a notice or a
    // log line) when refused.
    bool AddNewRoute(const std::string& name);
    // Re-routes the working route through the current pins.
    void UpdateRoute();
    bool IsEditable() const;
    static bool IsValidRouteName(const std::string& name);
    // The nodes of a random run of the graph's nodes of at least four nodes and at most
    // RandomRunLimit long; empty (logged) when the graph is too small.
    static std::vector<Engine::Vector3> RandomRun(const std::vector<Engine::Vector3>& nodes);

    // --- Camera ---
    void UpdateCameraCenter(bool smooth);
    bool IsBusyCantMoveCamera() const;
    Engine::Vector3 GetCameraCenter() const;
    Engine::Vector3 GetSplineStartPoint() const;
    Engine::Vector3 GetSplineEndPoint() const;

    // --- Pins ---
    void HitBoxTapped();
    void HitBoxReleased();
    void InsertNewMarker(const std::string& typeStr);
    void StartDraggingMarker(const std::string& name);
    void StopDraggingMarker();
    void DeleteCurrentTapMarkerSoft();
    void DrawWaypointMarkers();
    void ClearWaypointMarkers();
    void ShowMarkers();
    void HideMarkers();
    void DeleteMarker(WaypointMarker* marker, bool deleteTapMarker);
    void DropThePin();
    bool IsMarkerDragging() const;
    WaypointMarker* KOMPoint() const { return FirstOfType(Kelm::WaypointType::KOM); }
    WaypointMarker* SprintPoint() const { return FirstOfType(Kelm::WaypointType::Sprint); }
    // The pins of the working route, waypoints first in route order.
    std::vector<WaypointMarker*> Pins() const;
    // Where a screen point lands on the map; none when the ray hits nothing.
    std::optional<Engine::Vector3> ScreenCastToMap(const Engine::Vector2& screenPoint) const;
    // A pin's centre in screen pixels.
    static Engine::Vector2 ScreenPositionOf(const Engine::GameObject& pin);

protected:
    void Start() override;
    void Update() override;

private:
    void LookUp();
    void Click() const;
    void Notice(const std::string& message) const;
    Engine::Routine MapLoadRoutine();
    Engine::Routine UnloadRoutine();
    Engine::Routine ProcessRouteSelect(std::shared_ptr<Kelm::Route> route);
    Engine::Routine SaveRoute(bool isButton);
    Engine::Routine DeleteMarkerAfter(float seconds);
    void RemoveOrphanedEnvironmentTools();
    void ShowMapArea(bool shown);
    void FilterMapScene();
    // Draws every junction option of the map whose control points are both set.
    void DrawJunctionOptions();
    void SetupTerrainLoader();
    void SelectDefaultRoute();
    void UpdateRouteSpline(const std::vector<Engine::Vector3>& points);
    void BuildRouteList();
    void ShowCircuitState();
    void SetRouteCircuitStatus(bool circuit);
    void CameraFocusOnPos(const Engine::Vector3& position, float zoom);
    void PlaceEndPins();
    void UpdateScreenTap();
    void UpdateDragMarker();
    void OpenAddMarkerPanel(const Engine::Vector2& screenPoint);
    void HideAddMarkerPanel();
    Engine::GameObject* NewWaypointMarker(const Engine::GameObject& pinTemplate,
                                          const Engine::Vector3& worldPosition,
                                          Kelm::WaypointType type);
    Engine::GameObject* TemplateOf(Kelm::WaypointType type) const;
    Engine::GameObject* WidgetsObject() const;
    WaypointMarker* FirstOfType(Kelm::WaypointType type) const;
    WaypointMarker* PressedMarker() const;
    static std::optional<Engine::Vector3> ClosestRoadPoint(const Engine::Vector3& point);

    Engine::Vector2 addMarkerScreenPoint;
};
