#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// A runtime with one root canvas 800 x 600 (scale 1) for interface tests, and helpers that
// build objects with rectangles.
struct UIFixture : ::testing::Test {
    Engine::Runtime runtime;
    Engine::Handle<Engine::GameObject> canvasObject;
    Engine::Handle<Engine::Canvas> canvas;

    UIFixture() {
        canvasObject = runtime.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Engine::Canvas>();
        canvas->pixelSize = {800.0f, 600.0f};
        canvasObject->AddComponent<Engine::RectTransform>();
    }

    // A child with a rectangle of the given size, pinned to the parent's centre by default.
    Engine::GameObject& Make(const std::string& name, Engine::GameObject* parent = nullptr,
                             Engine::Vector2 size = {100.0f, 100.0f},
                             Engine::Vector2 position = {0.0f, 0.0f}) {
        Engine::GameObject* p = parent != nullptr ? parent : canvasObject.Get();
        Engine::Handle<Engine::GameObject> made = runtime.CreateObject(name, &p->transform);
        Engine::RectTransform& rect = *made->AddComponent<Engine::RectTransform>();
        rect.sizeDelta = size;
        rect.anchoredPosition = position;
        return *made;
    }

    static Engine::RectTransform& RectOf(Engine::GameObject& object) {
        return *object.GetComponent<Engine::RectTransform>();
    }
};

// Compares rectangles to a tolerance.
inline void ExpectRect(const Engine::Rect& actual, float x, float y, float w, float h,
                       float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.width, w, tolerance);
    EXPECT_NEAR(actual.height, h, tolerance);
}
