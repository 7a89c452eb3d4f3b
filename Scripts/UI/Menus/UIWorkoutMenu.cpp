/*
 * Edits one shared Workout record through input fields and a clickable graph. ShowWorkout takes
 * the record and the menu to return to, clears the selection and shows the screen;
 * OnShowMenuWorkout then fills the name and description fields and hooks up the graph. The
 * selection is a block index in currentBlock, and SetCurrentBlock is the way to change it, because
 * it also refreshes the fields and the graph. Block edits change the record at once, while the
 * name and description stay in their fields until SaveWorkout copies them. Update puts the bounded
 * values back into the block fields once typing has paused.
 */
#include "Scripts/UI/Menus/UIWorkoutMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIWorkout.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"

namespace {

// The typed number, or 0 for anything that is not wholly a finite number.
float TypedOrZero(std::string_view text) {
    // The limits span every finite float, so bounding a value to its property's own range is left
    // to ReadProperties.
    constexpr float big = std::numeric_limits<float>::max();
    return RaceScreens::DecimalNumber(text, -big, big).value_or(0.0f);
}

void ShowGroup(const Engine::GameObject& root, std::string_view path, bool shown) {
    if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(root, path))
        GameUI::ToggleCanvasGroup(*group, shown, 0.0f);
}

}  // namespace

void UIWorkoutMenu::Reflect(Engine::TypeBuilder<UIWorkoutMenu>& t) {
    t.Message("OnShowMenuWorkout", &UIWorkoutMenu::OnShowMenuWorkout)
        .Message("OnShowMenuIdentity", &UIWorkoutMenu::OnShowMenuIdentity)
        .Message("ShowTabMenu", &UIWorkoutMenu::ShowTabMenu)
        .Message("SaveWorkout", &UIWorkoutMenu::SaveWorkout)
        .Message("DeleteWorkout", &UIWorkoutMenu::DeleteWorkout)
        .Message("AddBlockTap", &UIWorkoutMenu::AddBlockTap)
        .Message("DeleteBlockTap", &UIWorkoutMenu::DeleteBlockTap)
        .Message("UpdateBlockProperties", &UIWorkoutMenu::UpdateBlockProperties)
        .Message("ReturnMenu", &UIWorkoutMenu::ReturnMenu);
}

std::vector<ScreenPath> UIWorkoutMenu::RequiredPaths(const UIWorkoutMenu&) {
    std::vector<ScreenPath> paths{Requires<GameUI>(TabsPath), Requires<UIWorkout>(GraphPath),
                                  Requires<Engine::CanvasGroup>(PropertiesPath),
                                  Requires<Engine::CanvasGroup>(NoBlockPath)};
    for (const char* text : {TitlePath, DurationPath, BlockNamePath, ExamplePath})
        paths.push_back(Requires<Engine::Text>(text));
    for (const char* input : {NamePath, DescPath, ZonePath, CadencePath, MinutesPath, SecondsPath})
        paths.push_back(Requires<Engine::InputField>(input));
    // The buttons are named only here; no method of this class looks them up.
    for (const char* button :
         {"Panel/ButtonSave", "Panel/ButtonDelete", "Panel/TabButtons/TabIdentity",
          "Panel/TabButtons/TabBlocks", "Panel/Tabs/Blocks/ButtonAddBlock",
          "Panel/Tabs/Blocks/Properties/ButtonDeleteBlock"})
        paths.push_back(Requires<Engine::Button>(button));
    return paths;
}

// Unreadable text counts as 0 and is then raised to the lower bound, so four empty fields give
// zone 0.5, cadence 10 and 3 seconds. The texts "2.5", "90", "1" and "30" give zone 2.5, cadence
// 90 and 1 * 60 + 30 = 90 seconds. The longest duration is 300 * 60 + 59 = 18059 seconds.
UIWorkoutMenu::BlockProperties UIWorkoutMenu::ReadProperties(std::string_view zoneText,
                                                             std::string_view cadenceText,
                                                             std::string_view minutesText,
                                                             std::string_view secondsText) {
    float zone = std::max(TypedOrZero(zoneText), 0.5f);
    zone = std::clamp(zone, 0.0f, 7.0f);
    const float cadence = std::clamp(TypedOrZero(cadenceText), 10.0f, 130.0f);
    const float minutes = std::clamp(TypedOrZero(minutesText), 0.0f, 300.0f);
    float seconds = std::clamp(TypedOrZero(secondsText), 0.0f, 59.0f);
    // The minimum of 3 seconds applies only without minutes: 0 min 1 s becomes 3 s, but 1 min 1 s
    // stays 61 s.
    if (seconds < 3.0f && !(minutes > 0.0f))
        seconds = 3.0f;
    return {zone, cadence, minutes * 60.0f + seconds};
}

// --- Look-ups -------------------------------------------------------------------------

void UIWorkoutMenu::Awake() {
    LookUp();
}

void UIWorkoutMenu::Start() {
    LookUp();
    WireControls();
}

// Fills only the tab and graph handles that are still empty, so it is cheap to repeat at the start
// of each entry point, whichever of them runs first.
void UIWorkoutMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!tabs) {
        if (auto* found = ScreenChildren::Get<GameUI>(*gameObject, TabsPath))
            tabs = found->SelfAs<GameUI>();
    }
    if (!uiWorkout) {
        if (auto* found = ScreenChildren::Get<UIWorkout>(*gameObject, GraphPath))
            uiWorkout = found->SelfAs<UIWorkout>();
    }
}

void UIWorkoutMenu::WireControls() {
    // Start, ShowWorkout and OnShowMenuWorkout all call this. Without the flag each call would add
    // another set of listeners, and one keystroke would be handled several times.
    if (wired)
        return;
    wired = true;
    const Engine::Handle<UIWorkoutMenu> self = SelfAs<UIWorkoutMenu>();
    for (const char* path : {ZonePath, CadencePath, MinutesPath, SecondsPath}) {
        if (auto* field = ScreenChildren::Get<Engine::InputField>(*gameObject, path))
            field->onValueChanged.AddListener([self](const std::string&) {
                // Text the screen writes itself must not be read back as an edit, since that would
                // store the displayed values in the block and restart the rewrite delay.
                if (UIWorkoutMenu* screen = self.Get(); screen != nullptr && !screen->writingFields)
                    screen->UpdateBlockProperties();
            });
    }
    if (auto* field = ScreenChildren::Get<Engine::InputField>(*gameObject, NamePath))
        field->onValueChanged.AddListener([self](const std::string&) {
            // No writingFields check is needed here, because the name listener only refreshes
            // labels and changes nothing in the record.
            if (UIWorkoutMenu* screen = self.Get())
                screen->UpdateNameLabel();
        });
}

void UIWorkoutMenu::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

// Finds the block by its Index, not by its position, and returns null when there is no workout, no
// selection or no match. The pointer leads into workout->blocks, so use it before blocks are
// added, erased or reindexed and fetch it again afterwards.
Kelm::WorkoutBlock* UIWorkoutMenu::SelectedBlock() const {
    if (!workout || !currentBlock)
        return nullptr;
    for (Kelm::WorkoutBlock& block : workout->blocks) {
        if (block.Index == *currentBlock)
            return &block;
    }
    return nullptr;
}

// --- Showing --------------------------------------------------------------------------

void UIWorkoutMenu::ShowWorkout(std::shared_ptr<Kelm::Workout> shown, const std::string& toMenu) {
    LookUp();
    WireControls();
    workout = std::move(shown);
    // The selection belongs to the previous workout, and its index could match an unrelated block
    // in this one. Clearing it after the new record is set also draws the new graph.
    SetCurrentBlock(std::nullopt);
    if (GameUI* tabContainer = tabs.Get())
        tabContainer->ShowDefault();
    returnMenu = toMenu;
    // The menu is shown last, when the record, the selection and the return menu are all in place.
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName);
}

void UIWorkoutMenu::OnShowMenuWorkout() {
    LookUp();
    WireControls();
    if (workout) {
        writingFields = true;
        // The fields are written without change events, so the name listener does not run; the
        // call to UpdateNameLabel at the end brings the title up to date instead.
        if (auto* field = ScreenChildren::Get<Engine::InputField>(*gameObject, NamePath))
            field->SetTextWithoutNotify(workout->name);
        if (auto* field = ScreenChildren::Get<Engine::InputField>(*gameObject, DescPath))
            field->SetTextWithoutNotify(workout->description);
        writingFields = false;
    }
    if (UIWorkout* graph = uiWorkout.Get()) {
        const Engine::Handle<UIWorkoutMenu> self = SelfAs<UIWorkoutMenu>();
        // Assigned, not added, so showing the screen again replaces the handler. A click on the
        // selected block clears the selection; a click on another block moves it there.
        graph->OnBlockClicked = [self](Kelm::WorkoutBlock& block) {
            UIWorkoutMenu* screen = self.Get();
            if (screen == nullptr)
                return;
            if (screen->currentBlock && *screen->currentBlock == block.Index)
                screen->SetCurrentBlock(std::nullopt);
            else
                screen->SetCurrentBlock(block.Index);
        };
    }
    UpdateNameLabel();
}

// Nothing is left to do when this tab opens, as OnShowMenuWorkout has already filled its name and
// description fields.
void UIWorkoutMenu::OnShowMenuIdentity() {}

void UIWorkoutMenu::ShowTabMenu(const std::string& menu) {
    LookUp();
    if (GameUI* tabContainer = tabs.Get())
        tabContainer->ShowMenu(menu);
}

void UIWorkoutMenu::Update() {
    // Each edit moves the time stamp, so the delay counts from the last one: after edits at 10 s
    // and 12 s, the fields are rewritten in the first frame past 15 s. Setting the stamp back to 0
    // makes that happen once per pause.
    if (lastUpdateProperties > 0.0 &&
        Engine::Time::UnscaledTime() - lastUpdateProperties > RewriteDelay) {
        UpdateBlockGraphics();
        lastUpdateProperties = 0.0;
    }
}

// --- Blocks ---------------------------------------------------------------------------

void UIWorkoutMenu::Redraw() {
    if (UIWorkout* graph = uiWorkout.Get()) {
        // The graph draws from its own copies of the selection and the workout, so both are handed
        // over before DrawWorkout.
        graph->CurrentBlock = currentBlock;
        graph->workout = workout;
        graph->DrawWorkout();
    }
}

void UIWorkoutMenu::SetCurrentBlock(std::optional<int> index) {
    currentBlock = index;
    UpdateBlockGraphics();
    Redraw();
}

// Brings the labels, the visible panel and the four property fields in line with the selected
// block. With no block selected, the NoBlock group replaces the properties and the fields are left
// as they are.
void UIWorkoutMenu::UpdateBlockGraphics() {
    UpdateNameLabel();
    UpdateBlockName();
    const Engine::GameObject& root = *gameObject;
    const Kelm::WorkoutBlock* block = SelectedBlock();
    ShowGroup(root, PropertiesPath, block != nullptr);
    ShowGroup(root, NoBlockPath, block == nullptr);
    if (block == nullptr)
        return;
    writingFields = true;
    const auto write = [&root](const char* path, const std::string& text) {
        if (auto* field = ScreenChildren::Get<Engine::InputField>(root, path))
            field->SetTextWithoutNotify(text);
    };
    write(ZonePath, Engine::NumberFormat::RoundTrip(block->zone));
    write(CadencePath, Engine::NumberFormat::RoundTrip(block->cadence));
    // The duration is split into whole minutes and the remaining whole seconds: 90 becomes "1" and
    // "30", and 18059 becomes "300" and "59".
    write(MinutesPath, std::to_string(static_cast<int>(std::floor(block->duration / 60.0f))));
    write(SecondsPath,
          std::to_string(static_cast<int>(std::floor(std::fmod(block->duration, 60.0f)))));
    writingFields = false;
    UpdateExample();
}

// Runs on each change of a property field. It reads all four fields together and stores the
// bounded values in the record at once, so the graph and the example follow the typing. The fields
// themselves are not rewritten here: a cadence of "9" on the way to "90" is stored as 10, and
// showing that 10 at once would disturb the typing.
void UIWorkoutMenu::UpdateBlockProperties() {
    Kelm::WorkoutBlock* block = SelectedBlock();
    if (block == nullptr)
        return;
    const Engine::GameObject& root = *gameObject;
    const BlockProperties read = ReadProperties(
        ScreenChildren::InputText(root, ZonePath), ScreenChildren::InputText(root, CadencePath),
        ScreenChildren::InputText(root, MinutesPath), ScreenChildren::InputText(root, SecondsPath));
    block->zone = read.zone;
    block->cadence = read.cadence;
    block->duration = read.duration;
    Redraw();
    UpdateExample();
    UpdateBlockName();
    UpdateNameLabel();
    // Never 0, which means "nothing pending".
    lastUpdateProperties = std::max(Engine::Time::UnscaledTime(), 1e-6);
}

void UIWorkoutMenu::AddBlockTap() {
    Click();
    AddBlock();
}

void UIWorkoutMenu::AddBlock() {
    if (!workout)
        return;
    Kelm::WorkoutBlock block;
    // A new block takes over the zone and duration of the selected one, but not its cadence.
    // Without a selection it starts at zone 2 for 60 seconds.
    if (const Kelm::WorkoutBlock* selected = SelectedBlock()) {
        block.zone = selected->zone;
        block.duration = selected->duration;
    } else {
        block.zone = 2.0f;
        block.duration = 60.0f;
    }
    workout->AddBlock(block);
    // Selecting the last block in the list also refreshes the fields and redraws the graph.
    SetCurrentBlock(workout->blocks.back().Index);
}

void UIWorkoutMenu::DeleteBlockTap() {
    Click();
    const double now = Engine::Time::UnscaledTime();
    // DeleteBlock renews the time stamp, so the period without a question slides along: after a
    // deletion at 100 s, a tap at 150 s deletes at once and extends the period to 210 s.
    if (lastConfirmedDelete > 0.0 && now - lastConfirmedDelete <= DeleteWithoutAskingFor) {
        DeleteBlock();
        return;
    }
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    const Engine::Handle<UIWorkoutMenu> self = SelfAs<UIWorkoutMenu>();
    global->Confirm("Are you sure you want to delete this block?", [self] {
        if (UIWorkoutMenu* screen = self.Get())
            screen->DeleteBlock();
    });
}

void UIWorkoutMenu::DeleteBlock() {
    if (workout && currentBlock) {
        const int index = *currentBlock;
        std::erase_if(workout->blocks,
                      [index](const Kelm::WorkoutBlock& block) { return block.Index == index; });
        // The in-ride list and the start times match blocks by their position.
        workout->Reindex();
    }
    // After reindexing, the old index may belong to a different block, so the selection is cleared
    // and not kept.
    SetCurrentBlock(std::nullopt);
    lastConfirmedDelete = std::max(Engine::Time::UnscaledTime(), 1e-6);
}

// --- Texts ----------------------------------------------------------------------------

void UIWorkoutMenu::UpdateNameLabel() {
    const Engine::GameObject& root = *gameObject;
    // The name comes from the field and not from the record, so the title follows the typing
    // before anything is saved.
    const std::string name = ScreenChildren::InputText(root, NamePath);
    ScreenChildren::SetText(root, TitlePath, name.empty() ? std::string("New workout") : name);
    ScreenChildren::SetText(root, DurationPath,
                            Vendor::GetHashedTimeString(workout ? workout->Duration() : 0.0f));
}

void UIWorkoutMenu::UpdateBlockName() {
    const Kelm::WorkoutBlock* block = SelectedBlock();
    ScreenChildren::SetText(*gameObject, BlockNamePath,
                            block != nullptr ? block->Name() : std::string("No block selected"));
}

void UIWorkoutMenu::UpdateExample() {
    const Kelm::WorkoutBlock* block = SelectedBlock();
    if (block == nullptr)
        return;
    const Vendor* store = vendor.Get();
    // Stands in when there is no store or it has no player data. The reference below may point to
    // it, so it has to live as long as player.
    const Kelm::PlayerData defaults;
    const Kelm::PlayerData& player =
        store != nullptr && store->myPlayerData ? *store->myPlayerData : defaults;
    const float weight = static_cast<float>(player.weight);
    const auto whole = [](float value) {
        // Rounds down, so 247.9 reads "247".
        return std::to_string(static_cast<long long>(std::floor(value)));
    };
    ScreenChildren::SetText(*gameObject, ExamplePath,
                            "For example, for a " + std::to_string(player.weight) +
                                "kg rider with an FTP of " + whole(player.ftp) +
                                "w/kg, this block would equal " +
                                whole(block->GetEstimatedWatts(weight, player.ftp)) + "w for " +
                                Vendor::GetHashedTimeStringSmall(block->duration, false));
}

// --- Save and delete ------------------------------------------------------------------

void UIWorkoutMenu::SaveWorkout() {
    LookUp();
    Click();
    GameUI* global = ui.Get();
    if (!workout || global == nullptr)
        return;
    const std::string name = ScreenChildren::InputText(*gameObject, NamePath);
    // Both checks come before the first write, so a refused save leaves the record's name,
    // description and created flag untouched and the editor open.
    if (name.empty()) {
        global->Notice(NameNotice);
        return;
    }
    if (workout->blocks.empty()) {
        global->Notice(BlocksNotice);
        return;
    }
    workout->name = name;
    // UIWorkoutsMenu lists stored workouts only when this flag is set.
    workout->created = true;
    workout->description = ScreenChildren::InputText(*gameObject, DescPath);
    if (Vendor* store = vendor.Get())
        store->SaveWorkout(workout, true);
    ReturnMenu();
}

void UIWorkoutMenu::DeleteWorkout() {
    LookUp();
    Click();
    GameUI* global = ui.Get();
    if (!workout || global == nullptr)
        return;
    const Engine::Handle<UIWorkoutMenu> self = SelfAs<UIWorkoutMenu>();
    // The question keeps its own pointer, so the answer deletes the workout it was asked about
    // even if the editor has been given another one meanwhile.
    const std::shared_ptr<Kelm::Workout> doomed = workout;
    const auto* title = ScreenChildren::Get<Engine::Text>(*gameObject, TitlePath);
    global->Confirm(
        "Are you sure you want to delete " + (title != nullptr ? title->text : std::string()) + "?",
        [self, doomed] {
            UIWorkoutMenu* screen = self.Get();
            if (screen == nullptr)
                return;
            if (Vendor* store = screen->vendor.Get())
                store->DeleteWorkout(doomed, false);
            screen->ReturnMenu();
        });
}

void UIWorkoutMenu::ReturnMenu() {
    LookUp();
    // UIWorkoutsMenu passes an empty return menu when a row is tapped, which leads back to
    // "Workouts" here.
    if (GameUI* start = startUI.Get())
        start->ShowMenu(returnMenu.empty() ? std::string("Workouts") : returnMenu);
}

TAVRIN_REGISTER_COMPONENT(UIWorkoutMenu);
TAVRIN_SCREEN_CONTRACT(UIWorkoutMenu);
