/*
 * Runs the kit designer: a kit item is painted on one surface per garment type, previewed on a
 * rider, and saved to or deleted from the store. ShowTailorKit must come first, because the active
 * surface is found through the item it takes. OnShowMenuTailorKit then fills the controls and
 * restores the painting to that surface. Strokes stay in the surface until SaveTextureData encodes
 * them into the item, on saving and before a preview. A checksum taken at opening decides whether
 * saving has to reach the store.
 */
#include "Scripts/UI/Menus/UITailorKitMenu.h"

#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Kit.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/BracPaint.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRiderMenu.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/ScreenLookup.h"
#include "Scripts/UI/UIColorSquare.h"
#include "Scripts/World/Player.h"
#include "engine/Services/Digest.h"
#include "engine/Services/Json.h"
#include "engine/Services/NumberFormat.h"

using Kelm::Draw::BracPaint;
using Kelm::Draw::DrawMode;

// OnPaintColorChange has to be a message: TogglePaint makes this object the surface's colour
// listener, and a colour picked there comes back under that name.
void UITailorKitMenu::Reflect(Engine::TypeBuilder<UITailorKitMenu>& t) {
    t.Field("miniStudioTemplate", &UITailorKitMenu::miniStudioTemplate)
        .Message("OnShowMenuTailorKit", &UITailorKitMenu::OnShowMenuTailorKit)
        .Message("ShowTabMenu", &UITailorKitMenu::ShowTabMenu)
        .Message("SelectDraw", &UITailorKitMenu::SelectDraw)
        .Message("SelectLine", &UITailorKitMenu::SelectLine)
        .Message("SelectCircle", &UITailorKitMenu::SelectCircle)
        .Message("SelectSquare", &UITailorKitMenu::SelectSquare)
        .Message("SelectFill", &UITailorKitMenu::SelectFill)
        .Message("SelectErase", &UITailorKitMenu::SelectErase)
        .Message("SelectSelect", &UITailorKitMenu::SelectSelect)
        .Message("SelectEyedrop", &UITailorKitMenu::SelectEyedrop)
        .Message("UndoTap", &UITailorKitMenu::UndoTap)
        .Message("RedoTap", &UITailorKitMenu::RedoTap)
        .Message("SampleOriginal", &UITailorKitMenu::SampleOriginal)
        .Message("OnPaintColorChange", &UITailorKitMenu::OnPaintColorChange)
        .Message("SaveTailorKit", &UITailorKitMenu::SaveTailorKit)
        .Message("DeleteTailorKit", &UITailorKitMenu::DeleteTailorKit)
        .Message("ReturnMenu", &UITailorKitMenu::ReturnMenu);
}

std::vector<ScreenPath> UITailorKitMenu::RequiredPaths(const UITailorKitMenu&) {
    std::vector<ScreenPath> paths{
        Requires<GameUI>(TabsPath),
        Requires<Engine::Text>(TitlePath),
        Requires<Engine::Dropdown>(TypeDropdownPath),
        Requires<Engine::InputField>(NameFieldPath),
        Requires<Engine::Slider>(LineWidthPath),
        Requires<UIColorSquare>(ColorSquarePath),
        Requires<ModelRenderTexture>(PreviewImagePath),
        Requires<Engine::Text>(DescriptionPath),
    };
    // PaintOf builds its path from the same prefix and type, so a type added to TypesTailor needs
    // a surface child of that name.
    for (const std::string& type : Kelm::Kit::TypesTailor())
        paths.push_back(Requires<BracPaint>(PaintPathPrefix + type));
    for (const char* button : {"Panel/ButtonSave", "Panel/ButtonDelete", "Panel/ButtonBack"})
        paths.push_back(Requires<Engine::Button>(button));
    return paths;
}

// The first menu stays the instance; a later one destroys its own object and leaves the handle
// alone.
void UITailorKitMenu::Awake() {
    if (instance && instance.Get() != this) {
        Engine::Runtime::Current().Destroy(*gameObject);
        return;
    }
    instance = SelfAs<UITailorKitMenu>();
}

// Run at the start of the entry points, so that whichever comes first finds its links. The handles
// are filled before WireControls, which does its work once: a control missing at that moment gets
// no listener.
void UITailorKitMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    LookUpOnce(tabs, *gameObject, TabsPath);
    LookUpOnce(typeDropdown, *gameObject, TypeDropdownPath);
    LookUpOnce(nameInputField, *gameObject, NameFieldPath);
    LookUpOnce(lineWidthSlider, *gameObject, LineWidthPath);
    LookUpOnce(colorSquare, *gameObject, ColorSquarePath);
    WireControls();
}

void UITailorKitMenu::WireControls() {
    if (wired)
        return;
    // LookUp comes here again and again; without the flag each call would add the listeners once
    // more, and one change of the dropdown would reset the painting several times.
    wired = true;
    // The listeners hold a handle rather than this, so they do nothing once the menu is gone.
    const Engine::Handle<UITailorKitMenu> self = SelfAs<UITailorKitMenu>();
    if (Engine::Dropdown* dropdown = typeDropdown.Get()) {
        // The old options go first because the option's index is used as the index into
        // TypesTailor, here and in SelectedType; a leftover entry would shift every type.
        dropdown->ClearOptions();
        dropdown->AddOptions(Kelm::Kit::TypesTailor());
        dropdown->onValueChanged.AddListener([self](int) {
            if (UITailorKitMenu* screen = self.Get())
                screen->UpdateKitType(true);
        });
    }
    if (Engine::InputField* field = nameInputField.Get()) {
        field->characterLimit = Kelm::KitItem::maxNameLength;
        field->onValueChanged.AddListener([self](const std::string&) {
            if (UITailorKitMenu* screen = self.Get())
                screen->UpdateNameLabel();
        });
    }
    if (Engine::Slider* slider = lineWidthSlider.Get()) {
        slider->onValueChanged.AddListener([self](float) {
            if (UITailorKitMenu* screen = self.Get())
                screen->UpdateLineWidth();
        });
    }
}

BracPaint* UITailorKitMenu::PaintOf(const std::string& type) const {
    return ScreenChildren::Get<BracPaint>(*gameObject, PaintPathPrefix + type);
}

// Follows the item's type with no pointer of its own, so a change of type changes the active
// surface at once. Without an item there is none, and the callers then do nothing.
BracPaint* UITailorKitMenu::Paint() const {
    return kitItem ? PaintOf(kitItem->type) : nullptr;
}

std::string UITailorKitMenu::SelectedType() const {
    const Engine::Dropdown* dropdown = typeDropdown.Get();
    const auto& types = Kelm::Kit::TypesTailor();
    // An index outside the list keeps the item's present type: with -1 selected and an item of
    // type "Socks" the result is "Socks". Without an item the first type is used.
    if (dropdown == nullptr || dropdown->Value() < 0 ||
        dropdown->Value() >= static_cast<int>(types.size()))
        return kitItem ? kitItem->type : types.front();
    return types[static_cast<std::size_t>(dropdown->Value())];
}

void UITailorKitMenu::ShowTailorKit(std::shared_ptr<Kelm::KitItem> item,
                                    const std::string& fromMenu, bool isTutorial,
                                    bool allowAllTypes) {
    LookUp();
    if (!item)
        return;
    // A type not in the list has no surface and no dropdown entry, so the first type replaces it.
    // This changes the caller's item, which is shared and not copied.
    const auto& types = Kelm::Kit::TypesTailor();
    if (std::find(types.begin(), types.end(), item->type) == types.end())
        item->type = types.front();
    if (!item->tailorKit)
        item->tailorKit = Kelm::TailorKit();
    kitItem = std::move(item);
    // Taken after the two repairs above, so SaveTailorKit compares with the repaired item and does
    // not count them as edits.
    currentChecksum = GetChecksum();
    if (GameUI* container = tabs.Get())
        container->ShowDefault();
    // These are set before the menu is shown, because OnShowMenuTailorKit reads the two flags to
    // lock or free the dropdown.
    returnMenu = fromMenu;
    IsTutorial = isTutorial;
    AllowAllTailorKitTypesOverride = allowAllTypes;
    if (GameUI* start = startUI.Get()) {
        // A menu that is already showing is refilled directly, as the new item may differ from the
        // one on screen.
        if (start->IsMenuShowing(MenuName))
            OnShowMenuTailorKit();
        else
            start->ShowMenu(MenuName, true);
    }
    // Comes after the showing, which sets the surface up. Set without notice, so that
    // UpdateLineWidth does not write the value straight back to the surface.
    if (Engine::Slider* slider = lineWidthSlider.Get(); slider != nullptr && Paint() != nullptr)
        slider->SetValueWithoutNotify(static_cast<float>(Paint()->lineSettings.radius));
}

// Puts the item on screen. It also runs after every change of type, so it has to bear being
// repeated for the same item.
void UITailorKitMenu::OnShowMenuTailorKit() {
    LookUp();
    if (!kitItem)
        return;
    if (Engine::InputField* field = nameInputField.Get())
        field->SetText(kitItem->name);
    if (Engine::Dropdown* dropdown = typeDropdown.Get()) {
        const auto& types = Kelm::Kit::TypesTailor();
        const auto at = std::find(types.begin(), types.end(), kitItem->type) - types.begin();
        // Without notice, because the listener would call UpdateKitType(true) and wipe the
        // painting that is about to be restored.
        dropdown->SetValueWithoutNotify(static_cast<int>(at));
        // Locked just for a tutorial without the override; a tutorial with the override, or no
        // tutorial, leaves it free.
        dropdown->interactable = !IsTutorial || AllowAllTailorKitTypesOverride;
    }
    // The argument must be false: true would clear the painting and call this method again without
    // end.
    UpdateKitType(false);
    // All surfaces go off before one goes on, since the surface of the previous type may still be
    // enabled.
    for (const std::string& type : Kelm::Kit::TypesTailor()) {
        if (BracPaint* surface = PaintOf(type))
            TogglePaint(*surface, false);
    }
    BracPaint* surface = Paint();
    if (surface != nullptr) {
        // Switched on before the texture is restored, because this is where a surface not yet
        // started is set up.
        TogglePaint(*surface, true);
        const auto& text = kitItem->tailorKit->TextureDataB64();
        // Stored text is restored to the surface. With no text, or after an error and its notice,
        // the surface starts from its template instead.
        if (text && !text->empty()) {
            if (auto error = surface->ResetTexture(*kitItem->tailorKit)) {
                if (GameUI* global = ui.Get())
                    global->Notice("Something went wrong restoring the texture data. " + *error);
                surface->SampleOriginal();
            }
        } else {
            surface->SampleOriginal();
        }
    }
    UpdateNameLabel();
}

// Image and surface are switched together, so a hidden garment takes no strokes. The steps are
// reset both ways, and setting up waits until a surface is first switched on.
void UITailorKitMenu::TogglePaint(BracPaint& paint, bool active) {
    if (auto* image = paint.GetComponent<Engine::RawImage>().Get())
        image->SetEnabled(active);
    paint.SetEnabled(active);
    paint.ResetSteps();
    if (active && !paint.Started())
        paint.SetUp();
    if (active)
        paint.colorListenerGob = gameObject->Self();
}

// Writes the dropdown's type into the item. With reupdate, which the dropdown's listener passes,
// it also drops the stored painting and shows the item again; without it, the painting stays.
void UITailorKitMenu::UpdateKitType(bool reupdate) {
    if (!kitItem)
        return;
    kitItem->type = SelectedType();
    // "Skinsuits" gives "TT" and any other type, such as "Socks", gives "road". DressPreview
    // chooses the discipline and the kit to change by this value.
    kitItem->category = kitItem->type == "Skinsuits" ? "TT" : "road";
    if (!reupdate)
        return;
    // A new type starts afresh on its own template.
    kitItem->tailorKit->SetTextureDataB64(std::string());
    OnShowMenuTailorKit();
}

// The title follows the text field while the player types; the item's own name changes only in
// SaveTailorKit.
void UITailorKitMenu::UpdateNameLabel() {
    const std::string name = ScreenChildren::InputText(*gameObject, NameFieldPath);
    ScreenChildren::SetText(*gameObject, TitlePath, name.empty() ? NewKitTitle : name);
}

void UITailorKitMenu::ShowTabMenu(const std::string& menu) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (GameUI* container = tabs.Get())
        container->ShowMenu(menu, false);
    // The preview is made anew each time its tab is chosen, since the painting may have changed in
    // between.
    if (menu == "Preview")
        OnShowMenuPreview();
}

// The mode is kept by the surface and not by the menu, so after a change of type the tool buttons
// show the mode of the other surface. Without a surface only the click is heard.
void UITailorKitMenu::SelectMode(int mode) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (BracPaint* surface = Paint())
        surface->drawMode = static_cast<DrawMode>(mode);
}

void UITailorKitMenu::SelectDraw() {
    SelectMode(static_cast<int>(DrawMode::Draw));
}
void UITailorKitMenu::SelectLine() {
    SelectMode(static_cast<int>(DrawMode::Line));
}
void UITailorKitMenu::SelectCircle() {
    SelectMode(static_cast<int>(DrawMode::Circle));
}
void UITailorKitMenu::SelectSquare() {
    SelectMode(static_cast<int>(DrawMode::Square));
}
void UITailorKitMenu::SelectFill() {
    SelectMode(static_cast<int>(DrawMode::Fill));
}
void UITailorKitMenu::SelectErase() {
    SelectMode(static_cast<int>(DrawMode::Erase));
}
void UITailorKitMenu::SelectSelect() {
    SelectMode(static_cast<int>(DrawMode::Select));
}
void UITailorKitMenu::SelectEyedrop() {
    SelectMode(static_cast<int>(DrawMode::Eyedrop));
}

void UITailorKitMenu::UndoTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (BracPaint* surface = Paint())
        surface->Undo();
}

void UITailorKitMenu::RedoTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (BracPaint* surface = Paint())
        surface->Redo();
}

// Changes the surface alone; the item keeps its stored painting until SaveTextureData runs.
void UITailorKitMenu::SampleOriginal() {
    if (BracPaint* surface = Paint())
        surface->SampleOriginal();
}

void UITailorKitMenu::UpdateLineWidth() {
    const Engine::Slider* slider = lineWidthSlider.Get();
    // The radius is a whole number and the slider's fraction is cut off, so 4.7 becomes 4.
    if (BracPaint* surface = Paint(); surface != nullptr && slider != nullptr)
        surface->lineSettings.radius = static_cast<int>(slider->Value());
}

void UITailorKitMenu::OnPaintColorChange(const Engine::Color& colour) {
    if (UIColorSquare* square = colorSquare.Get())
        square->SetColor(colour);
}

void UITailorKitMenu::Update() {
    // The swatch is the brush colour; a picked colour reaches it through OnPaintColorChange.
    BracPaint* surface = Paint();
    const UIColorSquare* square = colorSquare.Get();
    // Copied every frame, so a colour set on the surface elsewhere lasts until the next update. To
    // change the brush, change the swatch.
    if (surface != nullptr && square != nullptr)
        surface->activeColor = square->Color();
}

// Fingerprint of the item's JSON, used to tell whether it was edited; empty without an item.
std::string UITailorKitMenu::GetChecksum() const {
    if (!kitItem)
        return {};
    Engine::JsonNode record = Engine::Json::ToJson(*kitItem);
    // SaveTailorKit sets this flag before it compares, so leaving it in would make a new item look
    // edited by the saving itself.
    record.erase("created");
    return Engine::Digest::Md5Hex(std::string_view(Engine::Json::Dump(record)));
}

void UITailorKitMenu::SaveTextureData() {
    BracPaint* surface = Paint();
    if (!kitItem || surface == nullptr)
        return;
    if (!kitItem->tailorKit)
        kitItem->tailorKit = Kelm::TailorKit();
    // Size and text are stored together so that they describe the same picture. If encoding gives
    // nothing, the previous painting and its size remain.
    if (auto text = surface->EncodeToBase64()) {
        if (const Engine::Texture2D* picture = surface->texture().get()) {
            kitItem->tailorKit->width = picture->Width();
            kitItem->tailorKit->height = picture->Height();
        }
        kitItem->tailorKit->SetTextureDataB64(std::move(*text));
    }
}

void UITailorKitMenu::SaveTailorKit() {
    LookUp();
    GameUI* global = ui.Get();
    if (global != nullptr)
        global->Click();
    if (!kitItem)
        return;
    const std::string name = ScreenChildren::InputText(*gameObject, NameFieldPath);
    // Checked before anything is written, so a refused name leaves the item as it was and the menu
    // open. An empty name gets its own notice.
    if (auto refusal = Kelm::KitItem::NameRefusal(name)) {
        if (global != nullptr)
            global->Notice(name.empty() ? std::string(NoNameNotice) : *refusal);
        return;
    }
    SaveTextureData();
    kitItem->created = true;
    kitItem->name = name;
    kitItem->type = SelectedType();
    kitItem->SetupKitItem();
    // The painting, name and type are already in the item here, so the comparison covers them. The
    // date is set only after it, which lets an unchanged item keep its old date.
    if (GetChecksum() != currentChecksum) {
        kitItem->tailorKit->dateModified = Engine::DateTime::Now();
        if (Vendor* store = Vendor::Instance())
            store->SaveKitItem(kitItem, true);
        // Taken again after the date and the store's call, so the next save measures changes from
        // this one.
        currentChecksum = GetChecksum();
    } else {
        Engine::Log::Info("Nothing changed");
    }
    if (onBackButtonPressedOverride) {
        // Moved out and cleared before the call, so it runs once and may itself set a new override
        // without having it wiped afterwards. It replaces the return to the menu, and runs even
        // when nothing had changed.
        auto once = std::move(onBackButtonPressedOverride);
        onBackButtonPressedOverride = nullptr;
        once();
    } else {
        ReturnMenu();
    }
}

void UITailorKitMenu::ReturnMenu() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(returnMenu.empty() ? std::string("TailorKits") : returnMenu, true);
}

void UITailorKitMenu::DeleteTailorKit() {
    LookUp();
    GameUI* global = ui.Get();
    // Without the interface there is no way to ask, so nothing is deleted.
    if (global == nullptr)
        return;
    global->Click();
    const std::string title = ScreenChildren::InputText(*gameObject, NameFieldPath);
    const Engine::Handle<UITailorKitMenu> self = SelfAs<UITailorKitMenu>();
    global->Confirm(
        "Are you sure you want to delete " + (title.empty() ? NewKitTitle : title) + "?", [self] {
            // The answer comes later than the tap, so the menu and its item are looked up again.
            // The title in the question is the text typed at the time of the tap, which may differ
            // from the saved name.
            UITailorKitMenu* screen = self.Get();
            if (screen == nullptr || !screen->kitItem)
                return;
            if (Vendor* store = Vendor::Instance())
                store->DeleteKitItem(screen->kitItem, false);
            screen->ReturnMenu();
        });
}

void UITailorKitMenu::OnShowMenuPreview() {
    if (!kitItem)
        return;
    // First of all, so that the preview and the figures below come from the current strokes. The
    // painting goes into the item itself, even if the player never presses save.
    SaveTextureData();
    UpdatePreview();
    // A failure here is only logged, and the description then shows whatever figures the item
    // holds.
    try {
        kitItem->UpdateTailorKitInfo();
    } catch (const std::invalid_argument& error) {
        Engine::Log::Error("Kit designer: {}", error.what());
    }
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const auto team = campaign != nullptr ? campaign->team() : nullptr;
    const Kelm::TailorKit& painting = *kitItem->tailorKit;
    // Aero is scaled to ten for display: 0.75 appears as "7.5/10". Without a team the name after
    // "Previewing" stays blank.
    ScreenChildren::SetText(
        *gameObject, DescriptionPath,
        "Type: " + kitItem->type +
            "\nAero: " + Engine::NumberFormat::Format(kitItem->aero * 10, "0.0") +
            "/10\nWeight: " + Engine::NumberFormat::Format(kitItem->weightKg, "0.00") +
            "kg\nCost: €" + std::to_string(kitItem->cost) +
            " per piece\nPreviewing: " + (team ? team->name : std::string()) + "\nDate created: " +
            painting.dateCreated.ToString("d") + " " + painting.dateCreated.ToString("t") +
            "\nDate modified: " + painting.dateModified.ToString("d") + " " +
            painting.dateModified.ToString("t"));
}

void UITailorKitMenu::UpdatePreview() {
    auto* preview = ScreenChildren::Get<ModelRenderTexture>(*gameObject, PreviewImagePath);
    if (preview == nullptr)
        return;
    mrt = preview->SelfAs<ModelRenderTexture>();
    // The studio rider is opened once and kept. The first time, dressing waits for the callback,
    // because studioPlayer is not set before it; later calls dress the same rider again.
    if (!studioPlayer) {
        UIRiderMenu::OpenStudioRider(
            *preview, *gameObject, miniStudioTemplate, Engine::Vector3(100, -200, 0),
            GetComponent<Engine::CanvasGroup>().Get(), [this](Player& player) {
                studioPlayer = player.SelfAs<Player>();
                DressPreview();
            });
        return;
    }
    DressPreview();
}

void UITailorKitMenu::DressPreview() {
    Player* player = studioPlayer.Get();
    if (player == nullptr || !kitItem)
        return;
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const auto team = campaign != nullptr ? campaign->team() : nullptr;
    // A stand-in rider wearing the garment; never registered in the store.
    auto rider = std::make_shared<Kelm::Rider>();
    rider->cadence = 75;
    const Vendor* store = Vendor::Instance();
    if (store != nullptr && store->myPlayerData)
        rider->gender = store->myPlayerData->gender;
    rider->SetNewName("Preview", "Rider");
    if (team)
        rider->SetTeam(*team);
    if (rider->gender == Kelm::Gender::Female)
        rider->SetMorph("hair", 15);
    // Decides both the discipline and which of the two overrides is filled, so they agree.
    const bool tt = kitItem->category == "TT";
    player->IdentifyAs(rider, team, tt ? Kelm::Discipline::TimeTrial : Kelm::Discipline::Road, {});
    player->ResetLastKitVars();
    // Both are cleared because the same player is used again: after a skinsuit and then a jersey,
    // the time trial override would otherwise remain.
    player->KitOverrideRoad.reset();
    player->KitOverrideTT.reset();
    const std::string& type = kitItem->type;
    if (tt) {
        // The change is made on a clone, so the team's own kit stays as it is. Only the slot of
        // the item's type is replaced, and the rest shows what the team wears, or the default kit
        // without a team.
        Kelm::Kit worn = team ? team->ttKit.Clone() : Kelm::Kit::DefaultTTKit();
        if (type == "Skinsuits")
            worn.skinsuit = kitItem->id;
        else if (type == "Socks")
            worn.socks = kitItem->id;
        else if (type == "Gloves")
            worn.gloves = kitItem->id;
        player->KitOverrideTT = worn;
    } else {
        // Same rule for the road kit: a "Jerseys" item replaces the jersey, while shorts, socks
        // and gloves stay those of the team.
        Kelm::Kit worn = team ? team->kit.Clone() : Kelm::Kit::DefaultKit();
        if (type == "Jerseys")
            worn.jersey = kitItem->id;
        else if (type == "Shorts")
            worn.shorts = kitItem->id;
        else if (type == "Socks")
            worn.socks = kitItem->id;
        else if (type == "Gloves")
            worn.gloves = kitItem->id;
        player->KitOverrideRoad = worn;
    }
    if (ModelRenderTexture* preview = mrt.Get())
        preview->TriggerUpdateSubjectLayers();
}

TAVRIN_REGISTER_COMPONENT(UITailorKitMenu);
TAVRIN_SCREEN_CONTRACT(UITailorKitMenu);
