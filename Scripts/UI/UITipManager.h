#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// One-time tutorial tips of a menu: each tip (a canvas group) shows once per player, the
// profile remembering which were seen. Screens move the tutorial on with CheckTips(next).
class UITipManager : public Engine::Component {
    TAVRIN_COMPONENT(UITipManager, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITipManager>& t);

    std::vector<Engine::Handle<Engine::CanvasGroup>> tipCgs;
    std::string tipPropertyName;
    bool allowOnline = true;
    int currentTip = -1;

    void CheckTips(int order);
    void HideTips();
    // "OnShowMenu": a shown menu starts its tutorial from the first tip.
    void HandleShowMenu();
};
