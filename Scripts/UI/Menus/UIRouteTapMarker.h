#pragma once

#include <string>

#include "Scripts/UI/Widget.h"
#include "engine/Engine.h"

// The route editor's pressed pin: when and where it was pressed, and how far the press got
// (dragging, released, offered for deletion).
struct UIRouteTapMarker {
    Engine::Handle<Engine::GameObject> marker;
    Engine::Handle<Widget> widget;
    std::string name;  // "start", "end" or the pin's object name
    double startTapTime = 0.0;
    Engine::Vector2 tapPosition;
    bool dragging = false;
    bool unclicked = false;
    Engine::Vector2 dragStartPosition;
    bool deleteable = false;
    bool isWaypointMarker = false;
    bool movedTooFarToDelete = false;

    UIRouteTapMarker(Engine::GameObject& pin, std::string pinName, double now,
                     const Engine::Vector2& pointer)
        : marker(pin.Self()),
          widget(pin.GetComponent<Widget>()),
          name(std::move(pinName)),
          startTapTime(now),
          tapPosition(pointer) {
        deleteable = isWaypointMarker = pin.name.find("Waypoint") != std::string::npos;
    }

    void DisableWidget() const {
        if (Widget* w = widget.Get())
            w->SetEnabled(false);
    }
    void EnableWidget() const {
        if (Widget* w = widget.Get())
            w->SetEnabled(true);
    }
    void StartDrag() {
        DisableWidget();
        dragging = true;
        if (Engine::GameObject* pin = marker.Get()) {
            if (auto rect = pin->GetComponent<Engine::RectTransform>())
                dragStartPosition = rect->anchoredPosition;
        }
    }
};

// A pending press on the empty map, which may open the add-marker panel.
struct ScreenTap {
    Engine::Vector2 tapPosition;
    double tapTime = 0.0;
};
