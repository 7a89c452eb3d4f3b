#pragma once

#include <memory>

#include "engine/Core/Routine.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

namespace Engine {
class AudioClip;
}
namespace Kelm {
class SessionRacing;
}

// The energy-gel button of a race: shown while the team may take a gel; a tap plays the gel
// animation and then gives every rider of the career team a gel.
class UIEnergyGelAvailable : public Engine::Component {
    TAVRIN_COMPONENT(UIEnergyGelAvailable, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIEnergyGelAvailable>& t);
    static constexpr const char* RedeemClip = "EnergyGelRedeem";

    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<Engine::UIAnimation> animation;
    bool redeeming = false;
    std::shared_ptr<Engine::AudioClip> soundEffect;
    // The current racing session, held weakly: the button never keeps a ride alive.
    std::weak_ptr<Kelm::SessionRacing> racingSession;

    void TakeGelTap();

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Routine Redeem();
};
