#include "Scripts/UI/UIColorPicker.h"

void UIColorPicker::SetTarget(Engine::GameObject* target, const Engine::Color& current) {
    square = target != nullptr ? target->Self() : Engine::Handle<Engine::GameObject>();
    color = current;
}

TAVRIN_REGISTER_COMPONENT(UIColorPicker);
