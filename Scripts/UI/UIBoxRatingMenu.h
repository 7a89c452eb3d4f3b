#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// A bar of five boxes filled in half steps: the bar "Mask/Bar" is sized to cover
// rating * 5 boxes, rounded to halves.
class UIBoxRatingMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIBoxRatingMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIBoxRatingMenu>& t);

    float rating = 0.0f;
    Engine::Handle<Engine::RectTransform> rootRect;
    Engine::Handle<Engine::RectTransform> barRect;

    // The bar's width for a rating in a row of width w.
    static float BarWidth(float rating, float w);

protected:
    void Start() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
};
