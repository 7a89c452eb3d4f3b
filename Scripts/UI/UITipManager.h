#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// One-time tips of a screen: the tip panels in order, each shown at most once ever and
// remembered in the player's properties under the prefix followed by the tip's number.
class UITipManager : public Engine::Component {
    TAVRIN_COMPONENT(UITipManager, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITipManager>& t);

    std::vector<Engine::Handle<Engine::CanvasGroup>> tipCgs;
    std::string tipPropertyName;
    bool allowOnline = true;
    int currentTip = -1;

    // Shows tip `order` unless the player has seen it; an order past the last tip hides all.
    void CheckTips(int order);
    void HideAllTips();
    // The screen's menu was shown: every tip hides and the first one is offered.
    void OnShowMenu();
};
