#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Five stars: star n shows when rating is above n - 1.
class Rating : public Engine::Component {
    TAVRIN_COMPONENT(Rating, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Rating>& t);

    Engine::Handle<Engine::Image> star1, star2, star3, star4, star5;
    float rating = 0.0f;

protected:
    void Start() override;
    void Update() override;
};
