// The route editor's pins: pressing, dragging, dropping and snapping them to the road,
// inserting and deleting them, and the long press on the map that opens the add-marker panel.
#include <algorithm>
#include <any>
#include <cmath>

#include "Scripts/Core/EnumNames.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRouteEditor.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/PhysicsQuery.h"
#include "Scripts/UI/UISensitiveButton.h"
#include "engine/Input/InputSystem.h"
#include "engine/Render/Camera.h"
#include "engine/UI/UI.h"

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
using Kelm::WaypointType;

namespace {

// Both distances for opening the panel and offering deletion are measured from where the press
// began, in the pointer's own screen pixels and not in canvas units.
constexpr float PanelOpenPixels = 25.0f;
constexpr float DragAbandonPixels = 50.0f;
constexpr float DeleteOfferPixels = 25.0f;
constexpr double LongPressSeconds = 1.0;
constexpr float DraggedScale = 1.4f;

double Now() {
    return Engine::Time::TimeSinceStart();
}

bool MouseHeld() {
    return Engine::Runtime::Current().Input().GetMouseButton(0);
}

}  // namespace

// The list holds handles, which can outlive their markers, so entries that no longer resolve are
// skipped and callers never get a null pointer.
std::vector<WaypointMarker*> UIRouteEditor::Pins() const {
    std::vector<WaypointMarker*> pins;
    for (const auto& pin : waypointMarkers)
        if (WaypointMarker* live = pin.Get())
            pins.push_back(live);
    return pins;
}

WaypointMarker* UIRouteEditor::FirstOfType(WaypointType type) const {
    for (WaypointMarker* pin : Pins())
        if (pin->type == type)
            return pin;
    return nullptr;
}

// Both a missing start screen and a missing "Widgets" child give null, which callers must test.
GameObject* UIRouteEditor::WidgetsObject() const {
    const UIStart* start = uiStart.Get();
    Engine::Transform* found = start != nullptr ? start->transform->Find("Widgets") : nullptr;
    return found != nullptr ? found->gameObject : nullptr;
}

// A type without a pin of its own gives null. InsertNewMarker then shows its notice, and
// DrawWaypointMarkers passes over the waypoint.
GameObject* UIRouteEditor::TemplateOf(WaypointType type) const {
    switch (type) {
        case WaypointType::Marker:
            return waypointTemplate.Get();
        case WaypointType::KOM:
            return komTemplate.Get();
        case WaypointType::Sprint:
            return sprintTemplate.Get();
        default:
            return nullptr;
    }
}

// Takes the centre of the pin's canvas rectangle and multiplies it by the canvas scale to get
// screen pixels, which the camera ray needs. With x 100, width 40 and scale 2, the result is (100
// + 20) * 2 = 240.
Vector2 UIRouteEditor::ScreenPositionOf(const GameObject& pin) {
    const Engine::Rect r = Engine::RectTransform::CanvasRectOf(pin);
    const Engine::Canvas* canvas = Engine::Canvas::RootOf(pin);
    const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    return {(r.x + r.width * 0.5f) * scale, (r.y + r.height * 0.5f) * scale};
}

std::optional<Vector3> UIRouteEditor::ScreenCastToMap(const Vector2& screenPoint) const {
    const Engine::Camera* view = camera.Get();
    if (view == nullptr)
        return std::nullopt;
    return PhysicsQuery::Instance().Raycast(view->ScreenPointToRay(screenPoint), rcastMask);
}

// A failed search ends as an empty result, whether it throws NotFoundError or returns no control
// point, so callers only test the optional. The result is the position of a control point, so a
// pin snaps to one of those and not to a spot between two.
std::optional<Vector3> UIRouteEditor::ClosestRoadPoint(const Vector3& point) {
    try {
        if (auto cp = SplineMaker::GetClosestControlPoint(point))
            return cp->ThreadSafePosition();
    } catch (const SplineMaker::NotFoundError& e) {
        Engine::Log::Warning("No road near the pin: {}", e.what());
    }
    return std::nullopt;
}

// --- The long press on the map ---------------------------------------------------------

void UIRouteEditor::HitBoxTapped() {
    LookUp();
    const Engine::CanvasGroup* group = canvasGroup.Get();
    // A press already being timed is kept, so a second tap can't restart the clock or move the
    // starting point. A hidden editor ignores taps.
    if (group == nullptr || group->alpha <= 0.0f || screenTap)
        return;
    HideAddMarkerPanel();
    screenTap = ScreenTap{GameUI::PointerPosition(), Now()};
}

void UIRouteEditor::HitBoxReleased() {
    const Engine::CanvasGroup* group = canvasGroup.Get();
    if (group != nullptr && group->alpha > 0.0f)
        screenTap.reset();
}

// Turns a held press into the add-marker panel. A press at 10.0 s that is still held at 11.1 s
// opens it if the pointer is less than 25 pixels from where it began; a pointer farther away ends
// the press without a panel.
void UIRouteEditor::UpdateScreenTap() {
    if (!screenTap || Now() - screenTap->tapTime <= LongPressSeconds)
        return;
    const std::vector<Engine::PointerEventData> touches = GameUI::ActiveTouches();
    const bool held = MouseHeld();
    // Without the mouse button, exactly one touch must be down. Otherwise the press stays pending
    // and is looked at again on the next call.
    if (!held && touches.size() != 1)
        return;
    const Vector2 pointer =
        held ? Engine::Runtime::Current().Input().MousePosition() : touches.front().position;
    // The press is copied because reset() destroys it, and it is cleared before the panel opens so
    // that one press opens the panel at most once.
    const ScreenTap tap = *screenTap;
    screenTap.reset();
    if (Vector2::Distance(pointer, tap.tapPosition) < PanelOpenPixels)
        OpenAddMarkerPanel(tap.tapPosition);
}

void UIRouteEditor::OpenAddMarkerPanel(const Vector2& screenPoint) {
    GameObject* panel = addMarkerPopup.Get();
    if (panel == nullptr)
        return;
    Click();
    // Kept for InsertNewMarker, which casts from this point to the map once a marker type has been
    // chosen.
    addMarkerScreenPoint = screenPoint;
    if (auto group = panel->GetComponent<Engine::CanvasGroup>())
        MenuScreens::ShowCanvasGroup(*group, true);
    // The press position in the canvas's own units, from its centre.
    const Engine::Canvas* canvas = Engine::Canvas::RootOf(*panel);
    const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    const Engine::Rect whole = canvas != nullptr
                                   ? Engine::RectTransform::CanvasRectOf(*canvas->gameObject)
                                   : Engine::Rect{};
    // With scale 2 and a canvas 960 by 540 units, a press at pixel (1440, 540) becomes (720 - 480,
    // 270 - 270) = (240, 0). Without a canvas, the scale of 1 and the empty rectangle leave the
    // pixel position unchanged.
    if (auto rect = panel->GetComponent<Engine::RectTransform>())
        rect->anchoredPosition = {screenPoint.x / scale - whole.width * 0.5f,
                                  screenPoint.y / scale - whole.height * 0.5f};
}

void UIRouteEditor::HideAddMarkerPanel() {
    if (GameObject* panel = addMarkerPopup.Get())
        if (auto group = panel->GetComponent<Engine::CanvasGroup>())
            MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}

// --- Inserting ---------------------------------------------------------------------------

void UIRouteEditor::InsertNewMarker(const std::string& typeStr) {
    LookUp();
    Click();
    if (!activeRoute)
        return;
    if (!IsEditable()) {
        Notice(CantEditNotice);
        return;
    }
    // The button passes the enumerator's name as text. An unknown name or None ends the call
    // without a notice.
    const std::optional<WaypointType> type = FindEnumByName<WaypointType>(typeStr);
    if (!type || *type == WaypointType::None)
        return;
    // Only Sprint and KOM are limited to one pin per route, so a plain Marker never asks about
    // replacing.
    WaypointMarker* existing = *type == WaypointType::Sprint ? SprintPoint()
                               : *type == WaypointType::KOM  ? KOMPoint()
                                                             : nullptr;
    if (existing != nullptr) {
        GameUI* global = ui.Get();
        if (global == nullptr)
            return;
        const std::string message =
            *type == WaypointType::Sprint
                ? "There is already a Sprint waypoint on this route. Are you sure you want to "
                  "replace it?"
                : "There is already a King of the Mountains waypoint on this route. Are you sure "
                  "you want to replace it?";
        // The answer may come after the editor or the old pin is gone, so the callback holds
        // handles and resolves them when it runs.
        const Engine::Handle<UIRouteEditor> self = SelfAs<UIRouteEditor>();
        const Engine::Handle<WaypointMarker> old = existing->SelfAs<WaypointMarker>();
        global->Confirm(message, [self, old, typeStr] {
            UIRouteEditor* editor = self.Get();
            if (editor == nullptr)
                return;
            // The old pin leaves the list before the insertion starts again from the top with the
            // same type. The second pass repeats the checks and still reads addMarkerScreenPoint
            // for the place.
            editor->DeleteMarker(old.Get(), false);
            editor->InsertNewMarker(typeStr);
        });
        return;
    }
    GameObject* pinTemplate = TemplateOf(*type);
    const std::optional<Vector3> ground = ScreenCastToMap(addMarkerScreenPoint);
    // The place is found in two steps, from screen point to ground and from ground to road. A miss
    // in either leaves road empty and leads to the same notice.
    const std::optional<Vector3> road = ground ? ClosestRoadPoint(*ground) : std::nullopt;
    HideAddMarkerPanel();
    if (pinTemplate == nullptr || !road) {
        Notice("There is no road there to put a pin on");
        return;
    }
    GameObject* pin = NewWaypointMarker(*pinTemplate, *road, *type);
    if (pin == nullptr)
        return;
    auto marker = pin->GetComponent<WaypointMarker>();
    // Makes DropThePin use the pin's present world position and skip the minimum-move test, which
    // a pin that has not moved would fail.
    marker->isNew = true;
    // DropThePin works on the current press, so one is made up for the new pin and cleared right
    // after. Left in place, it would be taken by UpdateDragMarker for a real press and could turn
    // into a drag.
    tapMarker.emplace(*pin, pin->name, Now(), GameUI::PointerPosition());
    DropThePin();
    tapMarker.reset();
}

// Clones the template under "Widgets", wires its press, places it in the world and adds it to
// waypointMarkers. Returns null, with nothing added to the list, if there is no "Widgets" object
// or the clone fails.
GameObject* UIRouteEditor::NewWaypointMarker(const GameObject& pinTemplate,
                                             const Vector3& worldPosition, WaypointType type) {
    GameObject* widgets = WidgetsObject();
    GameObject* waypointModel = waypointTemplate.Get();
    if (widgets == nullptr)
        return nullptr;
    Engine::Handle<GameObject> pin = gameObject->Owner().Scenes().Instantiate(
        const_cast<GameObject&>(pinTemplate), &widgets->transform);
    if (!pin)
        return nullptr;
    // StartDraggingMarker recognises cloned pins by this prefix and finds them by their full name
    // under "Widgets", so changing either side alone breaks dragging. The random number makes it
    // unlikely that two pins share a name.
    pin->name = "WidgetWaypointMarker" + std::to_string(GameRandom::Range(0, 999999999));
    pin->SetActive(true);
    if (waypointModel != nullptr) {
        auto rect = pin->GetComponent<Engine::RectTransform>();
        auto model = waypointModel->GetComponent<Engine::RectTransform>();
        if (rect && model)
            rect->anchoredPosition = model->anchoredPosition;
    }
    if (auto group = pin->GetComponent<Engine::CanvasGroup>())
        MenuScreens::ShowCanvasGroup(*group, true);
    // The template's release already calls StopDraggingMarker; the press names this pin.
    if (auto press = pin->GetComponent<UISensitiveButton>()) {
        // The listener runs long after this call, so it keeps a handle to the editor and its own
        // copy of the name.
        const Engine::Handle<UIRouteEditor> self = SelfAs<UIRouteEditor>();
        const std::string name = pin->name;
        press->onClickEvent.AddListener([self, name] {
            if (UIRouteEditor* editor = self.Get())
                editor->StartDraggingMarker(name);
        });
    }
    auto widget = pin->GetComponent<Widget>();
    if (!widget)
        widget = pin->AddComponent<Widget>();
    widget->SetEnabled(true);
    widget->SetWorldPos(worldPosition, true);
    auto marker = pin->GetComponent<WaypointMarker>();
    if (!marker)
        marker = pin->AddComponent<WaypointMarker>();
    marker->type = type;
    // Both positions start out equal, so a fresh pin shows no earlier place.
    marker->mapPosition = marker->mapPositionOld = worldPosition;
    waypointMarkers.push_back(marker);
    return pin.Get();
}

// --- Pressing, dragging, releasing, dropping ----------------------------------------------

WaypointMarker* UIRouteEditor::PressedMarker() const {
    // Null stands for no press, a pin that is gone, or a pin without a WaypointMarker component.
    if (!tapMarker)
        return nullptr;
    GameObject* pin = tapMarker->marker.Get();
    return pin != nullptr ? pin->GetComponent<WaypointMarker>().Get() : nullptr;
}

void UIRouteEditor::StartDraggingMarker(const std::string& name) {
    LookUp();
    // UpdateDragMarker eases the scale of the current press's pin only. A pin replaced in
    // mid-press would stay enlarged if it were not reset here.
    if (tapMarker)
        if (GameObject* before = tapMarker->marker.Get())
            before->transform.SetLocalScale(Vector3::one);
    GameObject* pin = nullptr;
    if (name == "start") {
        pin = startMarker.Get();
    } else if (name == "end") {
        pin = finishMarker.Get();
    } else if (name.find("WidgetWaypointMarker") != std::string::npos) {
        if (GameObject* widgets = WidgetsObject())
            if (Engine::Transform* found = widgets->transform.Find(name))
                pin = found->gameObject;
    }
    if (pin == nullptr)
        return;
    // This only records the press. UpdateDragMarker decides later whether it becomes a drag.
    tapMarker.emplace(*pin, name, Now(), GameUI::PointerPosition());
}

// Carries a press through its stages: waiting, dragging, and perhaps the offer to delete. If
// markerClickToDragWaitSecs were 0.25, the drag would start after 0.25 s and the offer could come
// after 1 s.
void UIRouteEditor::UpdateDragMarker() {
    if (!tapMarker)
        return;
    GameObject* pin = tapMarker->marker.Get();
    if (pin == nullptr) {
        tapMarker.reset();
        return;
    }
    const double held = Now() - tapMarker->startTapTime;
    const Vector2 pointer = GameUI::PointerPosition();
    if (held > markerClickToDragWaitSecs && !tapMarker->dragging && !tapMarker->unclicked) {
        // A pointer already 50 pixels or more away when the wait ends drops the press, and the pin
        // is not dragged.
        if (Vector2::Distance(pointer, tapMarker->tapPosition) >= DragAbandonPixels) {
            tapMarker.reset();
            return;
        }
        Click();
        tapMarker->StartDrag();
    }
    // This branch is entered at most once per press, because both ways through it set
    // movedTooFarToDelete. Bringing the pointer back to the start later does not bring the offer
    // back.
    if (held > 4.0 * markerClickToDragWaitSecs && tapMarker->dragging && !tapMarker->unclicked &&
        tapMarker->deleteable && !tapMarker->movedTooFarToDelete) {
        GameUI* global = ui.Get();
        if (Vector2::Distance(pointer, tapMarker->tapPosition) < DeleteOfferPixels &&
            IsEditable() && global != nullptr) {
            const Engine::Handle<UIRouteEditor> self = SelfAs<UIRouteEditor>();
            tapMarker->movedTooFarToDelete = true;  // offered once per press
            global->Confirm("Do you want to delete this marker?", [self] {
                if (UIRouteEditor* editor = self.Get())
                    editor->DeleteCurrentTapMarkerSoft();
            });
            // Ends the drag but leaves tapMarker set, because the confirm callback finds the pin
            // to delete through it.
            StopDraggingMarker();
            return;
        }
        tapMarker->movedTooFarToDelete = true;
    }
    auto rect = pin->GetComponent<Engine::RectTransform>();
    if (tapMarker->dragging && rect) {
        const Engine::Canvas* canvas = Engine::Canvas::RootOf(*pin);
        const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
        // The pointer moves in pixels and the pin in canvas units, so the offset is divided by the
        // scale: 60 pixels at scale 2 move the pin 30 units. Measuring from the start of the press
        // avoids adding up errors from frame to frame.
        rect->anchoredPosition =
            tapMarker->dragStartPosition + (pointer - tapMarker->tapPosition) * (1.0f / scale);
    }
    const float goal = tapMarker->dragging ? DraggedScale : 1.0f;
    // At 60 frames a second the pin closes 15 / 60 = 0.25 of the gap to its goal each frame. The
    // clamp stops it from overshooting on frames longer than 1/15 s. After the release this still
    // runs and eases the pin back to 1.
    const float f = std::clamp(15.0f * Engine::Time::DeltaTime(), 0.0f, 1.0f);
    const Vector3 scale = pin->transform.LocalScale();
    pin->transform.SetLocalScale(Vector3::Lerp(scale, Vector3(goal, goal, goal), f));
}

void UIRouteEditor::StopDraggingMarker() {
    if (!tapMarker)
        return;
    tapMarker->dragging = false;
    // Blocks both the start of a drag and the delete offer in UpdateDragMarker, since the press
    // itself is kept after the release.
    tapMarker->unclicked = true;
    tapMarker->EnableWidget();
    const GameUI* global = ui.Get();
    // While the UI is busy the pin is released without being dropped, so its map position and the
    // route stay as they are. Having no UI counts as not busy.
    if (global == nullptr || !global->IsBusy())
        DropThePin();
}

void UIRouteEditor::DropThePin() {
    if (!tapMarker)
        return;
    if (!IsEditable()) {
        Notice(CantEditNotice);
        return;
    }
    GameObject* pin = tapMarker->marker.Get();
    WaypointMarker* marker = PressedMarker();
    if (pin == nullptr || marker == nullptr)
        return;
    // Dragging moves only the pin's anchored position, so the widget's world position still tells
    // where the pin stood before the drag.
    const Widget* widget = tapMarker->widget.Get();
    const Vector3 followed = widget != nullptr ? widget->GetWorldPos() : marker->mapPosition;
    // A new pin is placed where it already stands; a moved one where the pointer left it.
    std::optional<Vector3> point =
        marker->isNew ? std::optional<Vector3>(followed) : ScreenCastToMap(ScreenPositionOf(*pin));
    if (!point) {
        // Off the map: the pin stays where it was.
        if (Widget* w = tapMarker->widget.Get())
            w->SetWorldPos(followed, true);
        return;
    }
    // A move shorter than MinimumPinMove returns before any position is written, so a mere click
    // on a pin does not ask for a new route.
    if (Vector3::Distance(*point, followed) < MinimumPinMove && !marker->isNew)
        return;
    marker->mapPositionOld = marker->mapPosition;
    marker->isNew = false;
    // Pins flagged isWaypointMarker are snapped to the road; the others keep the exact point that
    // the ray hit.
    if (tapMarker->isWaypointMarker) {
        const std::optional<Vector3> road = ClosestRoadPoint(*point);
        if (!road)
            return;
        point = road;
    }
    marker->mapPosition = *point;
    if (GameUI* global = ui.Get())
        global->LoadingMini("Loading");
    // Only a timestamp is stored here; the route is not rebuilt within this call.
    forceUpdateRoute = Now();
}

bool UIRouteEditor::IsMarkerDragging() const {
    // The first second after a press counts as dragging even if no drag has started.
    return tapMarker && (tapMarker->dragging || Now() - tapMarker->startTapTime < 1.0);
}

// --- Deleting ------------------------------------------------------------------------------

void UIRouteEditor::DeleteCurrentTapMarkerSoft() {
    StartRoutine(DeleteMarkerAfter(0.3f));
}

Engine::Routine UIRouteEditor::DeleteMarkerAfter(float seconds) {
    if (GameUI* global = ui.Get())
        global->LoadingMini("Loading");
    co_await Engine::WaitForSeconds{seconds};
    // The press is read again after the wait because it may have changed or ended meanwhile. The
    // pin deleted is the one tapMarker names at this moment.
    if (WaypointMarker* pressed = PressedMarker())
        DeleteMarker(pressed, true);
    if (GameUI* global = ui.Get())
        global->HideLoadingMini();
}

void UIRouteEditor::DeleteMarker(WaypointMarker* marker, bool deleteTapMarker) {
    if (marker == nullptr)
        return;
    // The start and finish pins are the route's ends, never deleted.
    if (marker->gameObject == startMarker.Get() || marker->gameObject == finishMarker.Get())
        return;
    // The object lives until the end of the frame, so its handle would still resolve. Removing it
    // from the list now keeps it out of Pins() and out of the UpdateRoute call below.
    std::erase_if(waypointMarkers, [marker](const Engine::Handle<WaypointMarker>& pin) {
        return pin.Get() == marker;
    });
    GameObject& object = *marker->gameObject;
    // Out of the "Widgets" lookups at once; gone at the end of the frame.
    object.transform.SetParent(nullptr);
    gameObject->Owner().Destroy(object);
    // InsertNewMarker passes false when it replaces a pin, which leaves the current press alone.
    if (deleteTapMarker)
        tapMarker.reset();
    UpdateRoute();
}

// --- Pins of a selected route ------------------------------------------------------------------

void UIRouteEditor::ClearWaypointMarkers() {
    for (const auto& pin : waypointMarkers) {
        if (WaypointMarker* live = pin.Get()) {
            // Detached first for the same reason as in DeleteMarker: a destroyed pin must not be
            // found by name while the frame lasts. Unlike there, no route update follows.
            live->gameObject->transform.SetParent(nullptr);
            gameObject->Owner().Destroy(*live->gameObject);
        }
    }
    waypointMarkers.clear();
}

void UIRouteEditor::DrawWaypointMarkers() {
    ClearWaypointMarkers();
    // Without a route the start and finish pins are hidden too, not just the waypoints cleared.
    if (!activeRoute) {
        HideMarkers();
        return;
    }
    const GameSpline* spline = currentSpline.Get();
    int number = 1;
    for (const Kelm::RouteWaypoint& waypoint : activeRoute->waypoints) {
        GameObject* pinTemplate = TemplateOf(waypoint.type);
        if (pinTemplate == nullptr || spline == nullptr || spline->ControlPointCount() == 0)
            continue;
        // The waypoint's tf is limited to 0 to 1 and the index to the control points that exist.
        // With 200 points, an index of 200 becomes 199, the last one.
        const int index = std::clamp(
            spline->GetSpline().ControlPointIndexAtTF(std::clamp(waypoint.tf, 0.0f, 1.0f)), 0,
            spline->ControlPointCount() - 1);
        const Vector3 at = spline->ControlPoint(index)->ThreadSafePosition();
        GameObject* pin = NewWaypointMarker(*pinTemplate, at, waypoint.type);
        if (pin == nullptr)
            continue;
        auto marker = pin->GetComponent<WaypointMarker>();
        marker->tfOnSpline = waypoint.tf;
        marker->distanceOnSpline = waypoint.distance;
        marker->mapPosition = at;
        // Only plain markers that were really drawn use up a number: Marker, KOM, Marker gives 1,
        // no number, 2.
        if (waypoint.type == WaypointType::Marker)
            marker->SetNumber(number++);
    }
}

void UIRouteEditor::ShowMarkers() {
    for (GameObject* pin : {startMarker.Get(), finishMarker.Get()}) {
        if (pin == nullptr)
            continue;
        if (auto widget = pin->GetComponent<Widget>())
            widget->SetEnabled(true);
        if (auto group = pin->GetComponent<Engine::CanvasGroup>())
            MenuScreens::ShowCanvasGroup(*group, true);
    }
}

void UIRouteEditor::HideMarkers() {
    for (GameObject* pin : {startMarker.Get(), finishMarker.Get()}) {
        if (pin == nullptr)
            continue;
        // The widget is switched off along with the canvas group, and ShowMarkers reverses both.
        if (auto widget = pin->GetComponent<Widget>())
            widget->SetEnabled(false);
        if (auto group = pin->GetComponent<Engine::CanvasGroup>())
            MenuScreens::HideCanvasGroup(*group, true, 0.0f);
    }
}
