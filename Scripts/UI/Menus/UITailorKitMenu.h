#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/TailorKit.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class GameUI;
class ModelRenderTexture;
class Player;
class UIColorSquare;
class Vendor;
namespace Kelm::Draw {
class BracPaint;
}

// The kit designer, the menu "TailorKit": one painted garment in three tabs, its name and
// type ("Info"), the paint surface of its type with the tools, brush width and colour
// ("Design"), and a preview rider wearing it with the figures the garment gets ("Preview").
// Saving stores the kit item when anything changed; deleting removes it.
class UITailorKitMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITailorKitMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITailorKitMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UITailorKitMenu& screen);
    static UITailorKitMenu* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "TailorKit";
    static constexpr const char* TabsPath = "Panel/Tabs";
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* TypeDropdownPath = "Panel/Tabs/Info/DropdownType";
    static constexpr const char* NameFieldPath = "Panel/Tabs/Info/InputFieldName";
    static constexpr const char* LineWidthPath = "Panel/Tabs/Design/LineWidthSlider";
    static constexpr const char* ColorSquarePath = "Panel/Tabs/Design/ColorSquare";
    static constexpr const char* PaintPathPrefix = "Panel/Tabs/Design/Mask/Paint_";
    static constexpr const char* PreviewImagePath = "Panel/Tabs/Preview/RiderImage";
    static constexpr const char* DescriptionPath = "Panel/Tabs/Preview/Description";
    static constexpr const char* NewKitTitle = "New tailored kit";
    static constexpr const char* NoNameNotice =
        "Please give your custom kit a name via the Identity tab";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> tabs;
    Engine::Handle<Engine::Dropdown> typeDropdown;
    Engine::Handle<Engine::InputField> nameInputField;
    Engine::Handle<Engine::Slider> lineWidthSlider;
    Engine::Handle<UIColorSquare> colorSquare;
    // Layout: the studio the preview rider is rendered in.
    Engine::Handle<Engine::GameObject> miniStudioTemplate;
    Engine::Handle<ModelRenderTexture> mrt;
    Engine::Handle<Player> studioPlayer;
    std::shared_ptr<Kelm::KitItem> kitItem;
    std::string returnMenu;
    std::string currentChecksum;
    bool IsTutorial = false;
    bool AllowAllTailorKitTypesOverride = false;
    // Run once instead of returning to the previous menu after a save.
    std::function<void()> onBackButtonPressedOverride;

    // The surface of the open garment's type; none while no garment is open.
    Kelm::Draw::BracPaint* Paint() const;
    Kelm::Draw::BracPaint* PaintOf(const std::string& type) const;

    void ShowTailorKit(std::shared_ptr<Kelm::KitItem> item, const std::string& fromMenu,
                       bool isTutorial, bool allowAllTypes);
    void OnShowMenuTailorKit();
    void OnShowMenuPreview();
    void UpdateKitType(bool reupdate);
    void OnTypeChanged() { UpdateKitType(true); }
    void UpdateNameLabel();
    void ShowTabMenu(const std::string& menu);
    void SelectDraw();
    void SelectLine();
    void SelectCircle();
    void SelectSquare();
    void SelectFill();
    void SelectErase();
    void SelectSelect();
    void SelectEyedrop();
    void UndoTap();
    void RedoTap();
    void SampleOriginal();
    void UpdateLineWidth();
    void OnPaintColorChange(const Engine::Color& colour);
    void SaveTailorKit();
    void DeleteTailorKit();
    void ReturnMenu();
    std::string GetChecksum() const;
    void SaveTextureData();
    void UpdatePreview();

protected:
    void Awake() override;
    void Update() override;

private:
    void LookUp();
    void WireControls();
    void SelectMode(int mode);
    void TogglePaint(Kelm::Draw::BracPaint& paint, bool active);
    void DressPreview();
    std::string SelectedType() const;
    bool wired = false;
    static inline Engine::Handle<UITailorKitMenu> instance;
};
