/*
 * Runs the global dialogs of the base scene through the order of events that callers depend on:
 * when a dialog shows, when its callback is stored and called, and when it hides. The cases call
 * the container or its sync helper, move simulated time forward, and tap or read objects by path.
 * A tapped dialog stops counting as shown at once, while its fade still needs time, so a check
 * before a wait and one after it mean different things. Delays are checked from both sides,
 * shortly before and after they are due.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/GameUIHelper.h"
#include "engine/Engine.h"
#include "engine/Services/ContentIndex.h"
#include "engine/UI/UI.h"
#include "support/UITestHarness.h"

using namespace Engine;

namespace {

// Notes, when the Confirm dialog's show message arrives, whether a confirm callback is
// stored at that moment.
class ConfirmProbe : public Component {
    TAVRIN_COMPONENT(ConfirmProbe, Component)
public:
    static void Reflect(TypeBuilder<ConfirmProbe>& t) {
        t.Message("OnShowMenuConfirm", &ConfirmProbe::OnShowMenuConfirm);
    }
    // Set by the case before its first Confirm, since the handler dereferences it unchecked.
    GameUI* ui = nullptr;
    std::vector<bool> callbackStoredAtShow;
    void OnShowMenuConfirm() {
        callbackStoredAtShow.push_back(static_cast<bool>(ui->onConfirmDelegate));
    }
};
TAVRIN_REGISTER_COMPONENT(ConfirmProbe);

}  // namespace

// The base scene as the game loads it: the global container "GameUI" with its dialogs.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.Scenes().IndexContentFolder(ContentIndex::DefaultRoot());
        ASSERT_TRUE(runtime.Scenes().LoadScene("Game"));
        ui = harness.Find("GameUI").GetComponent<GameUI>().Get();
        ASSERT_NE(ui, nullptr);
        // Without a web service the content pass shows its own notices; these tests are
        // about the dialogs alone.
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime.Destroy(*assets);
        // Destroy doesn't act at once; this step lets it finish and gives the scene a frame before
        // the case starts.
        runtime.Step();
    }
    // Lets any fade finish.
    void Settle() { harness.AdvanceSeconds(0.5f); }

    // The harness is built on the runtime, so the runtime is declared first and destroyed after
    // it.
    Runtime runtime;
    UITestHarness harness{runtime};
    GameUI* ui = nullptr;
};

TEST_F(DialogTest, TheGlobalContainerStartsWithItsFadeAndEveryDialogHidden) {
    ASSERT_TRUE(ui->menuTransitionClip.has_value());
    EXPECT_EQ(ui->menuTransitionClip->name, "MenuTransition");
    for (const char* dialog : {"Notice", "Confirm", "Input", "Sync"})
        EXPECT_FALSE(ui->IsMenuShowing(dialog)) << dialog;
    EXPECT_FALSE(ui->IsBusy());
}

TEST_F(DialogTest, ANoticeShowsItsTextPlainlyOverTheScreenAndItsButtonClosesIt) {
    // Set by hand so the check below can tell that the notice leaves the primary menu alone.
    ui->currentPrimaryMenu = "Riders";
    // Tags and an ampersand would be altered if the text were read as markup.
    const std::string fromServer = "Welcome <b>rider</b> & co";
    ui->Notice(fromServer);
    Settle();
    EXPECT_TRUE(ui->IsMenuShowing("Notice"));
    EXPECT_EQ(harness.ShownTextOf("GameUI/Notice/Panel/Message"), fromServer);
    EXPECT_EQ(ui->GetCurrentPrimaryMenu(), "Riders");  // a hover menu
    EXPECT_TRUE(harness.Tap("GameUI/Notice/Panel/OK"));
    EXPECT_FALSE(ui->IsMenuShowing("Notice"));
    ui->NoticeImmediate("Again");
    EXPECT_EQ(harness.Opacity("GameUI/Notice"), 1.0f);
}

TEST_F(DialogTest, ALongNoticeIsCutWithAnEllipsisWithinItsBox) {
    // 120 copies of 14 characters make 1680, too much for the box.
    std::string longText;
    for (int i = 0; i < 120; ++i)
        longText += "Synchronising ";
    ui->Notice(longText);
    Text& message = harness.Get<Text>("GameUI/Notice/Panel/Message");
    EXPECT_TRUE(message.IsTruncated());
    const std::vector<std::string> lines = message.ShownLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().ends_with("\u2026"));
    const auto font = message.ResolvedFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name(), "DejaVuSans");
    EXPECT_LE(message.Arrange().height, message.GetRectTransform()->Height());
    // A short text afterwards must clear the cut, since the same label is reused.
    ui->Notice("Saved");
    EXPECT_FALSE(message.IsTruncated());
    EXPECT_EQ(message.ShownText(), "Saved");
}

TEST_F(DialogTest, ConfirmStoresItsCallbacksAfterTheShowAndHidesBeforeCallingBack) {
    // Placed under the container so that its show message reaches the probe.
    auto probeObject = runtime.CreateObject("Probe", &harness.Find("GameUI").transform);
    ConfirmProbe& probe = *probeObject->AddComponent<ConfirmProbe>();
    probe.ui = ui;
    std::vector<std::string> calls;
    ui->Confirm(
        "Delete the route?",
        [&] { calls.push_back(ui->IsMenuShowing("Confirm") ? "yes while showing" : "yes"); },
        [&] { calls.push_back("no"); });
    // False: the show message goes out before the callback is stored. A handler of that message
    // therefore sees the previous pair, or none the first time.
    EXPECT_EQ(probe.callbackStoredAtShow, std::vector<bool>{false});
    Settle();
    EXPECT_EQ(harness.TextOf("GameUI/Confirm/Panel/Message"), "Delete the route?");
    EXPECT_TRUE(ui->IsBusy());
    EXPECT_TRUE(harness.Tap("GameUI/Confirm/Panel/Yes"));
    // The plain yes shows that the dialog was already hidden when the callback ran.
    EXPECT_EQ(calls, std::vector<std::string>{"yes"});
    // The pair stays stored: a second confirm calls it again.
    ui->ConfirmChoice();
    ui->DenyChoice();
    EXPECT_EQ(calls, (std::vector<std::string>{"yes", "yes", "no"}));
    // The next Confirm replaces both, even with none.
    ui->Confirm("Quit?", nullptr);
    // True this time, because the first question's callback was still stored while the second one
    // was being shown.
    EXPECT_EQ(probe.callbackStoredAtShow, (std::vector<bool>{false, true}));
    Settle();
    EXPECT_TRUE(harness.Tap("GameUI/Confirm/Panel/No"));
    ui->ConfirmChoice();
    // Still yes, yes, no: neither the No button nor the confirm after it finds a callback to run.
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_FALSE(ui->IsMenuShowing("Confirm"));
}

TEST_F(DialogTest, ASecondTapOnTheClosingDialogReachesNoButton) {
    int confirmed = 0;
    ui->Confirm("Delete the account?", [&] { ++confirmed; });
    Settle();
    EXPECT_TRUE(harness.Tap("GameUI/Confirm/Panel/Yes"));
    // There is no wait between the taps, so this one falls while the dialog is closing. It must
    // find no button, or the callback would run twice.
    EXPECT_FALSE(harness.Tap("GameUI/Confirm/Panel/Yes"));
    EXPECT_EQ(confirmed, 1);
}

TEST_F(DialogTest, ACallbackMayOpenTheNextDialogAtOnce) {
    // Works because Confirm hides before it calls back. The other way round, the hide would close
    // the second question.
    ui->Confirm("First?", [&] { ui->Confirm("Second?", [] {}); });
    Settle();
    ui->ConfirmChoice();
    EXPECT_TRUE(ui->IsMenuShowing("Confirm"));
    EXPECT_EQ(harness.TextOf("GameUI/Confirm/Panel/Message"), "Second?");
}

TEST_F(DialogTest, InputCallsBackWithTheTextBeforeItHides) {
    std::vector<std::string> entered;
    ui->Input("Name your route", [&](const std::string& text) {
        // The suffix records that the input is still on screen when it calls back, the opposite
        // order to Confirm.
        entered.push_back(text + (ui->IsMenuShowing("Input") ? " (showing)" : ""));
    });
    Settle();
    EXPECT_EQ(harness.TextOf("GameUI/Input/Panel/InputField/Text Area/Placeholder"),
              "Enter your input here...");
    harness.Type("GameUI/Input/Panel/InputField", "Col du Nord", false);
    EXPECT_TRUE(harness.Tap("GameUI/Input/Panel/OK"));
    EXPECT_EQ(entered, std::vector<std::string>{"Col du Nord (showing)"});
    EXPECT_FALSE(ui->IsMenuShowing("Input"));
    // The next input starts empty, with its own placeholder, masked when hidden.
    ui->HiddenInput("Password", "Your password",
                    [&](const std::string& text) { entered.push_back(text); });
    InputField& field = harness.Get<InputField>("GameUI/Input/Panel/InputField");
    EXPECT_EQ(field.text, "");
    EXPECT_EQ(field.contentType, InputField::ContentType::Password);
    EXPECT_EQ(harness.TextOf("GameUI/Input/Panel/InputField/Text Area/Placeholder"),
              "Your password");
    Settle();
    // Six characters typed give six stars; the field keeps the real text, as the result delivered
    // below shows.
    harness.Type("GameUI/Input/Panel/InputField", "s3cret", false);
    // Masked, with the caret of the field being typed in.
    EXPECT_EQ(harness.TextOf("GameUI/Input/Panel/InputField/Text Area/Text"),
              std::string("******") + InputField::Caret);
    ui->ConfirmInput();
    EXPECT_EQ(entered.back(), "s3cret");
    ui->Input("Plain again", [](const std::string&) {});
    // The field is shared, so a plain input has to undo the masking left by the hidden one.
    EXPECT_EQ(field.contentType, InputField::ContentType::Standard);
}

TEST_F(DialogTest, LoadingPanelsLogRestartTheirBarAndHide) {
    LogCapture log;
    ui->Loading("Loading map");
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading: Loading map"), 1);
    EXPECT_EQ(harness.TextOf("GameUI/Loading/Message"), "Loading map");
    UIAnimation& bar = harness.Get<UIAnimation>("GameUI/Loading/Progress");
    EXPECT_TRUE(bar.IsPlaying("ProgressBar"));
    // Moves the bar off zero, so that the zero read after the second Loading proves a restart.
    harness.AdvanceSeconds(0.5f);
    ui->Loading("Loading riders");
    EXPECT_FLOAT_EQ(bar.Time(), 0.0f);
    EXPECT_TRUE(ui->IsBusy());
    ui->HideLoadingDelayed(1.0f);
    EXPECT_EQ(log.Count(LogLevel::Info, "HIDE loading delayed"), 1);
    // 0.8 is short of the 1.0 delay; the further 0.6 makes 1.4, leaving 0.4 for the fade.
    harness.AdvanceSeconds(0.8f);
    EXPECT_TRUE(ui->IsMenuShowing("Loading"));
    harness.AdvanceSeconds(0.6f);  // the delay, then the fade
    EXPECT_FALSE(ui->IsMenuShowing("Loading"));
    EXPECT_EQ(log.Count(LogLevel::Info, "HIDE loading"), 2);  // "HIDE loading delayed" too
}

TEST_F(DialogTest, TheSmallLoadingPanelCanWaitAndBeCalledOff) {
    LogCapture log;
    ui->LoadingMiniDelayed("Purchasing Item", 0.6f);
    harness.AdvanceSeconds(0.5f);
    EXPECT_FALSE(ui->IsMenuShowing("LoadingMini"));
    harness.AdvanceSeconds(0.2f);
    EXPECT_TRUE(ui->IsMenuShowing("LoadingMini"));
    EXPECT_EQ(harness.TextOf("GameUI/LoadingMini/Panel/Message"), "Purchasing Item");
    EXPECT_EQ(ui->loadingMiniDelayedStart, 0.0);
    ui->HideLoadingMini();
    EXPECT_EQ(harness.TextOf("GameUI/LoadingMini/Panel/Message"), "Loading");
    // Called off before it is due: never appears.
    ui->LoadingMiniDelayed("Saving", 0.3f);
    harness.AdvanceSeconds(0.1f);
    ui->HideLoadingMini();
    harness.AdvanceSeconds(1.0f);
    EXPECT_FALSE(ui->IsMenuShowing("LoadingMini"));
    // A second request replaces the first message and time.
    ui->LoadingMiniDelayed("First", 0.2f);
    ui->LoadingMiniDelayed("Second", 0.8f);
    // 0.5 is past the first request's 0.2 but short of the second's 0.8, so a panel here would
    // mean the first was still alive.
    harness.AdvanceSeconds(0.5f);
    EXPECT_FALSE(ui->IsMenuShowing("LoadingMini"));
    harness.AdvanceSeconds(0.5f);
    EXPECT_EQ(harness.TextOf("GameUI/LoadingMini/Panel/Message"), "Second");
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading mini: Second"), 1);
    // The line is logged when the panel appears, not when it is asked for, so the replaced request
    // leaves none.
    EXPECT_EQ(log.Count(LogLevel::Info, "Loading mini: First"), 0);
}

TEST_F(DialogTest, TheSyncIndicatorShowsProgressAndHidesASecondAfterItEnds) {
    GameUIHelper* helper = GameUIHelper::Instance();
    ASSERT_NE(helper, nullptr);
    helper->ShowSyncUI("Syncing 3 files", true);
    UIAnimation& bar = harness.Get<UIAnimation>("GameUI/Sync/Panel/ProgressContainer/Progress");
    EXPECT_TRUE(bar.IsPlaying("ProgressBar"));
    EXPECT_FLOAT_EQ(bar.Speed(), 0.5f);
    EXPECT_EQ(bar.CurrentClip()->wrapMode, UIWrapMode::Loop);
    EXPECT_EQ(harness.TextOf("GameUI/Sync/Panel/Message"), "Syncing 3 files");
    helper->UpdateSyncProgress(0.25f);
    EXPECT_FLOAT_EQ(
        harness.Get<RectTransform>("GameUI/Sync/Panel/ProgressContainer/Progress").Width(),
        0.25f * harness.Get<RectTransform>("GameUI/Sync/Panel/ProgressContainer").Width());
    helper->HideSyncUI();
    // Hiding stops the bar at its end, so it reads as finished for the second the panel stays up.
    EXPECT_FALSE(bar.IsPlaying());
    EXPECT_FLOAT_EQ(bar.NormalizedTime(), 1.0f);
    harness.AdvanceSeconds(0.8f);
    EXPECT_TRUE(ui->IsMenuShowing("Sync"));
    // A new sync before the hide is due cancels it.
    helper->ShowSyncUI("Syncing again", false);
    EXPECT_FALSE(bar.IsPlaying());
    // 1.5 runs well beyond the moment when the first hide was due.
    harness.AdvanceSeconds(1.5f);
    EXPECT_TRUE(ui->IsMenuShowing("Sync"));
    helper->HideSyncUI();
    harness.AdvanceSeconds(1.5f);  // the second, then the fade
    EXPECT_FALSE(ui->IsMenuShowing("Sync"));
}
