#include "Scripts/Presentation/Car.h"

void Car::Reflect(Engine::TypeBuilder<Car>& t) {
    t.Field("carSeparation", &Car::carSeparation).Field("tagDistanceBase", &Car::tagDistanceBase);
}

TAVRIN_REGISTER_COMPONENT(Car);
