/*
 * Pins down how the menu container shows and hides its menus: which ones it hides first, which
 * messages go out and in what order, when a switch fades, and what counts as the primary menu. The
 * fixture loads a layout, and recorders in it write each message they receive into one journal, so
 * a test can compare the exact sequence. Tests usually start the container, clear the journal,
 * call the container and then read the journal, the menu state and the alpha. The fade tests also
 * step time, because alpha lags behind the logical state while an animation plays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/UI/GameUI.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"
#include "support/TestPaths.h"
#include "support/UITestHarness.h"
#include "ui/MenuRecorder.h"

using namespace Engine;

namespace {

// Runs alpha from 0 to 1 in 0.2 seconds. The tests rely on that length: one step lands inside the
// fade, and advancing 0.5 seconds is well past its end.
UIAnimationClip Fade() {
    UIAnimationClip clip;
    clip.name = "MenuTransition";
    clip.property = UIAnimatedProperty::CanvasGroupAlpha;
    clip.keys = {{0.0f, 0.0f}, {0.2f, 1.0f}};
    return clip;
}

}  // namespace

// A container with primary menus A and B, a hover menu, the three never-hidden menus and a
// nested menu, plus a broadcast receiver outside it. Recorders on the container ("ui"), on A
// and on the receiver ("rx") note the messages.
class MenuTest : public ::testing::Test {
protected:
    // The journal is connected before the layout loads, so no message can be missed.
    void SetUp() override {
        MenuRecorder::journal = &journal;
        harness.LoadLayoutFile(TestFixturesDir() / "ui" / "Menus.json");
        ui = harness.Find("Canvas").GetComponent<GameUI>().Get();
        ASSERT_NE(ui, nullptr);
    }
    // The pointer is static and would otherwise still point at this fixture's journal after it is
    // gone.
    void TearDown() override { MenuRecorder::journal = nullptr; }

    // Starts the container (every listed menu hidden) and forgets its messages.
    void Start(bool withFade = false) {
        // The clip must be in place before the first step, which runs the container's start.
        if (withFade)
            ui->menuTransitionClip = Fade();
        runtime.Step();
        journal.clear();
    }
    // The menu must exist and carry a CanvasGroup; neither is checked here.
    float Alpha(const char* menu) { return ui->GetMenu(menu)->GetComponent<CanvasGroup>()->alpha; }
    // Goes straight to the canvas group and past ShowMenu, so the container is not told about the
    // change.
    void ShowAtOnce(const char* menu) {
        GameUI::ShowCanvasGroup(*ui->GetMenu(menu)->GetComponent<CanvasGroup>(), true);
    }

    // Declared before the runtime and therefore destroyed after it.
    std::vector<std::string> journal;
    Runtime runtime;
    UITestHarness harness{runtime};
    GameUI* ui = nullptr;
};

TEST_F(MenuTest, StartHidesEveryListedMenuExceptTheThreeThatStay) {
    // Steps directly instead of calling Start, as the start itself is what is tested.
    runtime.Step();
    for (const char* menu : {"A", "B", "Hover", "Panels/Deep"})
        EXPECT_FALSE(ui->IsMenuShowing(menu)) << menu;
    for (const char* menu : {"Loading", "LoadingMini", "AssetBundle"})
        EXPECT_TRUE(ui->IsMenuShowing(menu)) << menu;
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "");
}

TEST_F(MenuTest, ShowingAPrimaryMenuHidesTheListFirstThenBroadcastsItsShow) {
    Start();
    ui->ShowMenu("A", true);
    // Four hidden menus times three recorders give twelve entries, then four for the show. Each
    // message runs through the container's tree first (ui, then A) and reaches the outside
    // receiver last. The bare OnShowMenu stays in the shown menu's tree and comes before the
    // receiver's entry.
    const std::vector<std::string> expected = {"ui.OnHideMenuA",
                                               "A.OnHideMenuA",
                                               "rx.OnHideMenuA",  // itself first
                                               "ui.OnHideMenuB",
                                               "A.OnHideMenuB",
                                               "rx.OnHideMenuB",  //
                                               "ui.OnHideMenuHover",
                                               "A.OnHideMenuHover",
                                               "rx.OnHideMenuHover",  // hover in list
                                               "ui.OnHideMenuPanels/Deep",
                                               "A.OnHideMenuPanels/Deep",
                                               "rx.OnHideMenuPanels/Deep",
                                               "ui.OnShowMenuA",
                                               "A.OnShowMenuA",
                                               "A.OnShowMenu",  // the bare one: own tree
                                               "rx.OnShowMenuA"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "A");
    EXPECT_TRUE(ui->IsMenuShowing("A"));
    EXPECT_TRUE(CanvasGroup::EffectiveInteractableOf(*ui->GetMenu("A")));
}

TEST_F(MenuTest, TheThreeNeverHiddenMenusSurviveAnyPrimaryMenu) {
    Start();
    ui->ShowMenu("A", true);
    ui->ShowMenu("B", true);
    ui->HideAllMenus(true);
    for (const char* menu : {"Loading", "LoadingMini", "AssetBundle"})
        EXPECT_TRUE(ui->IsMenuShowing(menu)) << menu;
    // The journal covers both shows and the final hide of all menus. Searching for
    // "OnHideMenuLoading" also catches OnHideMenuLoadingMini, as it is a prefix of it.
    for (const std::string& entry : journal) {
        EXPECT_EQ(entry.find("OnHideMenuLoading"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("OnHideMenuAssetBundle"), std::string::npos) << entry;
    }
    EXPECT_FALSE(ui->IsMenuShowing("B"));
}

TEST_F(MenuTest, AHoverMenuOverlaysWithoutHidingOrBecomingPrimary) {
    Start();
    ui->ShowMenu("A", true);
    journal.clear();
    ui->ShowMenu("Hover", true);
    // Comparing the whole journal also proves that no hide message went out.
    EXPECT_EQ(journal, (std::vector<std::string>{"ui.OnShowMenuHover", "A.OnShowMenuHover",
                                                 "rx.OnShowMenuHover"}));
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "A");
    EXPECT_TRUE(ui->IsMenuShowing("A"));
    EXPECT_TRUE(ui->IsMenuShowing("Hover"));
}

TEST_F(MenuTest, HidingSendsItsMessageEvenWhenNotShowingAndClearsThePrimaryMenu) {
    Start();
    ui->HideMenu("B");
    EXPECT_EQ(journal,
              (std::vector<std::string>{"ui.OnHideMenuB", "A.OnHideMenuB", "rx.OnHideMenuB"}));
    ui->ShowMenu("A", true);
    // Hiding a menu that is not the primary one must leave the primary one alone.
    ui->HideMenu("B");
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "A");
    ui->HideMenuImmediate("A", false);  // the flag is not consulted
    EXPECT_EQ(journal.back(), "rx.OnHideMenuA");
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "");
    EXPECT_FALSE(ui->IsMenuShowing("A"));
}

TEST_F(MenuTest, MenusByPathAndFlagsThatSilenceTheMessages) {
    Start();
    ui->ShowMenu("Panels/Deep", true);
    EXPECT_TRUE(ui->IsMenuShowing("Panels/Deep"));
    EXPECT_EQ(journal.back(), "rx.OnShowMenuPanels/Deep");
    journal.clear();
    ui->ShowMenu("B", false);  // hides still speak, the show does not
    // "Panels/Deep" is hidden last, so its message at the end shows that nothing followed for B.
    EXPECT_EQ(journal.back(), "rx.OnHideMenuPanels/Deep");
    journal.clear();
    // This switch outranks the argument: neither the show with true nor the hide leaves an entry.
    ui->broadcastsEvents = false;
    ui->ShowMenu("A", true);
    ui->HideMenu("A");
    EXPECT_TRUE(journal.empty());
}

TEST_F(MenuTest, AMissingMenuWarnsAndChangesNothing) {
    Start();
    ui->ShowMenu("A", true);
    journal.clear();
    struct Case {
        std::function<void()> call;
        std::string warning;
    };
    // The plain calls name the action in front of the warning, the immediate ones do not.
    const std::vector<Case> cases = {
        {[&] { ui->ShowMenu("Nope", true); }, "Show: GameUI no such menu 'Nope'"},
        {[&] { ui->ShowMenuImmediate("Nope", true); }, "GameUI no such menu 'Nope'"},
        {[&] { ui->HideMenu("Nope"); }, "Hide: GameUI no such menu 'Nope'"},
        {[&] { ui->HideMenuImmediate("Nope", true); }, "GameUI no such menu 'Nope'"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a count of 1 belongs to this call alone.
        LogCapture log;
        c.call();
        EXPECT_EQ(log.Count(LogLevel::Warning, c.warning), 1) << c.warning;
    }
    // A failed show must not start hiding the others: no message went out and A is still the
    // primary menu.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "A");
    EXPECT_FALSE(ui->IsMenuShowing("Nope"));
    // A listed name without a menu warns once per pass and the others are still hidden.
    ui->menus.push_back("Gone");
    LogCapture log;
    ui->ShowMenu("B", true);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Hide: GameUI no such menu 'Gone'"), 1);
    EXPECT_FALSE(ui->IsMenuShowing("A"));
}

TEST_F(MenuTest, TheDefaultMenuShowsOnceAtStartAndShowDefaultReturnsToIt) {
    // Set before the first step, because the default menu is shown during the start.
    ui->defaultMenu = "B";
    runtime.Step();
    EXPECT_TRUE(ui->IsMenuShowing("B"));
    EXPECT_TRUE(ui->defaultMenuShown);
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "B");
    ui->ShowMenu("A", true);
    ui->ShowDefaultMenu();  // only once per container
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "A");
    journal.clear();
    // Unlike ShowDefaultMenu, this one ignores that the default was shown before. It acts whenever
    // another menu is the primary one.
    ui->ShowDefault();
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "B");
    journal.clear();
    ui->ShowDefault();  // already there: nothing
    EXPECT_TRUE(journal.empty());
}

TEST_F(MenuTest, MenusFadeOnlyAboveTheTimeScaleThreshold) {
    struct Case {
        float timeScale;
        bool showFades;
        bool hideFades;
    };
    runtime.Step();
    // Showing and hiding have different thresholds: at 0.999 a show already jumps to its end while
    // a hide still fades, and at 0 both jump.
    for (const Case c :
         {Case{1.0f, true, true}, Case{0.999f, false, true}, Case{0.0f, false, false}}) {
        SCOPED_TRACE(c.timeScale);
        ui->menuTransitionClip = Fade();
        // Brings A back to hidden without a fade, so each case starts from the same state.
        ui->HideMenuImmediate("A", true);
        Time::SetTimeScale(c.timeScale);
        ui->ShowMenu("A", true);
        auto animation = ui->GetMenu("A")->GetComponent<UIAnimation>();
        // The animation component may be absent when nothing has faded, so the handle is tested
        // first.
        EXPECT_EQ(animation && animation->IsPlaying(), c.showFades);
        EXPECT_TRUE(ui->IsMenuShowing("A"));  // the end state is there at once
        runtime.Step();
        if (c.showFades) {
            EXPECT_GT(Alpha("A"), 0.0f);
            EXPECT_LT(Alpha("A"), 1.0f);
        } else {
            EXPECT_EQ(Alpha("A"), 1.0f);
        }
        // Lets a running show finish, so that the hide starts from a fully visible menu.
        harness.AdvanceSeconds(0.5f);
        ui->HideMenu("A");
        // Fetched again, since the hide may be the first to need the component.
        animation = ui->GetMenu("A")->GetComponent<UIAnimation>();
        EXPECT_EQ(animation && animation->IsPlaying(), c.hideFades);
        // Input is cut off before the fade ends, so a menu on its way out cannot be clicked.
        EXPECT_FALSE(CanvasGroup::EffectiveInteractableOf(*ui->GetMenu("A")));  // at once
        runtime.Step();
        if (c.hideFades)
            EXPECT_GT(Alpha("A"), 0.0f);
        else
            EXPECT_EQ(Alpha("A"), 0.0f);
        // Back to normal speed before waiting, so that the rest of a hide fade can run out.
        Time::SetTimeScale(1.0f);
        harness.AdvanceSeconds(0.5f);
        EXPECT_EQ(Alpha("A"), 0.0f);
    }
}

TEST_F(MenuTest, ShowingTheCurrentMenuAgainReplaysItsFadeFromTheStart) {
    Start(true);
    ui->ShowMenu("A", true);
    harness.AdvanceSeconds(0.5f);
    ASSERT_EQ(Alpha("A"), 1.0f);
    journal.clear();
    ui->ShowMenu("A", true);
    // The current menu is hidden like the others before it is shown again, and that is why its
    // fade starts over.
    EXPECT_EQ(journal.front(), "ui.OnHideMenuA");
    runtime.Step();
    // Below half proves the restart: a fade that was left alone would still stand at 1.
    EXPECT_LT(Alpha("A"), 0.5f);
    harness.AdvanceSeconds(0.5f);
    EXPECT_EQ(Alpha("A"), 1.0f);
}

TEST_F(MenuTest, ImmediateShowStopsARunningFade) {
    Start(true);
    ui->ShowMenu("A", true);
    runtime.Step();
    ui->ShowMenuImmediate("A", true);
    // If the animation kept playing, its next step would write a value below 1 over the finished
    // state.
    EXPECT_FALSE(ui->GetMenu("A")->GetComponent<UIAnimation>()->IsPlaying());
    runtime.Step();
    EXPECT_EQ(Alpha("A"), 1.0f);
}

TEST_F(MenuTest, AnImmediateShowHidesTheOthersWithoutAFade) {
    Start(true);
    ui->ShowMenu("A", true);
    harness.AdvanceSeconds(0.5f);
    journal.clear();
    ui->ShowMenuImmediate("B", true);
    EXPECT_EQ(journal.front(), "ui.OnHideMenuA");
    EXPECT_EQ(journal.back(), "rx.OnShowMenuB");
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "B");
    runtime.Step();
    EXPECT_EQ(Alpha("A"), 0.0f);  // a fading hide would still show it here
    EXPECT_EQ(Alpha("B"), 1.0f);
}

TEST_F(MenuTest, WithoutATransitionClipMenusSwitchAtOnce) {
    Start();
    ui->ShowMenu("A", true);
    // Read without a step in between: the alpha is final when ShowMenu returns.
    EXPECT_EQ(Alpha("A"), 1.0f);
    // No animation component is added when there is no clip to play.
    EXPECT_FALSE(ui->GetMenu("A")->GetComponent<UIAnimation>());
}

TEST_F(MenuTest, CanvasGroupHelpers) {
    Start();
    CanvasGroup& group = *ui->GetMenu("B")->GetComponent<CanvasGroup>();
    // The flag says whether the call may touch the input settings, and the number is the alpha to
    // hide at. With false only the alpha is expected to change.
    GameUI::HideCanvasGroup(group, false, 0.3f);
    EXPECT_FLOAT_EQ(group.alpha, 0.3f);
    EXPECT_FALSE(group.interactable);  // from the start's hide
    GameUI::ShowCanvasGroup(group, false);
    EXPECT_FALSE(group.interactable);
    // The last number is the alpha for the hidden state, so showing ignores it; the hide below
    // ends at its 0.2.
    GameUI::ToggleCanvasGroup(group, true, 0.0f);
    EXPECT_TRUE(group.interactable);
    EXPECT_TRUE(group.blocksRaycasts);
    GameUI::ToggleCanvasGroup(group, false, 0.2f);
    EXPECT_FLOAT_EQ(group.alpha, 0.2f);
    EXPECT_FALSE(group.blocksRaycasts);
}

TEST_F(MenuTest, BusyWhileAnInputConfirmOrLoadingShows) {
    Start();
    EXPECT_TRUE(ui->IsBusy());  // "Loading" stays as the layout left it
    // Loading is exempt from hiding by the start and by other menus, but not from a hide that
    // names it.
    ui->HideMenuImmediate("Loading", true);
    EXPECT_FALSE(ui->IsBusy());
    // Changes just the canvas group, so a busy answer here must come from the menu's present state
    // and not from a note taken by ShowMenu.
    ShowAtOnce("Loading");
    EXPECT_TRUE(ui->IsBusy());
}

TEST_F(MenuTest, AReceiverAboveTheContainerHearsEachMessageOnceForTheWholeTree) {
    Start();
    // A receiver on the container itself (or above it) covers the container's own tree.
    ui->broadcastReceiver = ui->gameObject->Self();
    ui->ShowMenu("A", true);
    // Compares whole entries, so "A.OnShowMenu" does not also count "A.OnShowMenuA".
    const auto count = [&](const std::string& entry) {
        return std::count(journal.begin(), journal.end(), entry);
    };
    EXPECT_EQ(count("ui.OnShowMenuA"), 1);
    EXPECT_EQ(count("A.OnShowMenuA"), 1);
    EXPECT_EQ(count("A.OnShowMenu"), 1);
    EXPECT_EQ(count("ui.OnHideMenuB"), 1);
    // The former receiver has been replaced and hears nothing more.
    EXPECT_EQ(count("rx.OnShowMenuA"), 0);
}
