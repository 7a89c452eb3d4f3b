#pragma once

#include "engine/Engine.h"

// The small advice screen "FinancialAdvisor" the campaign dashboard raises when a well-off
// team has no sponsor; its button leads to the sponsors of the my-team page.
class UIFinancialAdvisorMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIFinancialAdvisorMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIFinancialAdvisorMenu>& t);
    static UIFinancialAdvisorMenu* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "FinancialAdvisor";

    void FindASponsorTap();
    void CloseTap();

protected:
    void Awake() override;

private:
    static inline Engine::Handle<UIFinancialAdvisorMenu> instance;
};
