/*
 * Collects the star images once in Start and sets their visibility in each Update, so a changed
 * rating shows without a further call.
 */
#include "Scripts/UI/Rating.h"

#include <string>

void Rating::Reflect(Engine::TypeBuilder<Rating>& t) {
    t.Field("rating", &Rating::rating);
}

void Rating::Start() {
    Engine::Handle<Engine::Image>* stars[5] = {&star1, &star2, &star3, &star4, &star5};
    for (int n = 1; n <= 5; ++n) {
        // A star that is already assigned wins over the child of that name.
        if (*stars[n - 1])
            continue;
        if (Engine::Transform* child = transform->Find("Star " + std::to_string(n)))
            *stars[n - 1] = child->gameObject->GetComponent<Engine::Image>();
    }
}

void Rating::Update() {
    Engine::Image* stars[5] = {star1.Get(), star2.Get(), star3.Get(), star4.Get(), star5.Get()};
    for (int n = 1; n <= 5; ++n) {
        // A rating of 3.5 shows stars 1 to 4, since 3.5 is above 3 but not above 4.
        if (stars[n - 1] != nullptr)
            stars[n - 1]->SetEnabled(rating > static_cast<float>(n - 1));
    }
}

TAVRIN_REGISTER_COMPONENT(Rating);
