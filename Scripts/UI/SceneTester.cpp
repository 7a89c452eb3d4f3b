/*
 * Draws a button on every GUI pass and, when it is pressed, gives the world a callback for the
 * return and then loads the start scene.
 */
#include "Scripts/UI/SceneTester.h"

#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/World.h"
#include "engine/UI/ImmediateGui.h"
#include "engine/UI/UICodecs.h"

void SceneTester::Reflect(Engine::TypeBuilder<SceneTester>& t) {
    t.Field("buttonRect", &SceneTester::buttonRect).Field("buttonText", &SceneTester::buttonText);
}

void SceneTester::OnGUI() {
    if (Engine::Runtime::Current().Gui().Button(buttonRect, buttonText))
        ReloadStartScene();
}

void SceneTester::ReloadStartScene() {
    World* world = World::Instance();
    if (world == nullptr) {
        Engine::Log::Warning("SceneTester: no world to reload the start scene with");
        return;
    }
    // Set before LoadScene, so it is in place when the load begins. It captures nothing and looks
    // up both interfaces when it runs, so it does not need this component to outlive the scene
    // change.
    world->onReturnedToStartMenu = [] {
        if (GameUI* ui = GameUI::Instance())
            ui->Notice(ReturnedNotice);
        if (GameUI* start = Kelm::UIService::StartUI())
            start->ShowMenu("Dashboard");
    };
    world->LoadScene("StartMenu", "Start Menu TEST RELOAD", nullptr, "");
}

TAVRIN_REGISTER_COMPONENT(SceneTester);
