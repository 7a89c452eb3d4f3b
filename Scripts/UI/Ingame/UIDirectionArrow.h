#pragma once

#include <string>

#include "Scripts/Routes/TurnDirection.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

// The turn arrow of a junction button: its sprite follows the branch's direction.
class UIDirectionArrow : public Engine::Component {
    TAVRIN_COMPONENT(UIDirectionArrow, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIDirectionArrow>& t);

    Engine::Handle<Engine::Image> image;
    std::string forwardsIcon, leftIcon, rightIcon;  // sprite names
    Kelm::TurnDirection turnDirection = Kelm::TurnDirection::Forwards;

    void UpdateSprite();

protected:
    void Start() override;
    void Update() override { UpdateSprite(); }
};
