#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Scripts/Presentation/DrawMode.h"
#include "Scripts/Presentation/LineSettings.h"
#include "Scripts/Presentation/PaintCanvas.h"
#include "Scripts/Presentation/PaintHistory.h"
#include "engine/Engine.h"
#include "engine/UI/EventHandlers.h"
#include "engine/UI/UI.h"

namespace Kelm {
class TailorKit;
}

namespace Kelm::Draw {

// The paint surface of the kit designer: a component on a raw image that owns one editable
// texture the size of its rectangle, turns pointer input into strokes, lines, circles,
// rectangles, fills and colour picks on it, keeps a bounded undo history of whole pictures and
// converts the picture to and from the stored PNG-in-Base64 form. The rectangle's pivot is its
// top-left corner, so pointer points have a negative y inside it.
class BracPaint : public Engine::Component,
                  public Engine::IPointerDownHandler,
                  public Engine::IPointerUpHandler,
                  public Engine::IPointerClickHandler,
                  public Engine::IBeginDragHandler,
                  public Engine::IDragHandler,
                  public Engine::IEndDragHandler {
    TAVRIN_COMPONENT(BracPaint, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<BracPaint>& t);

    static constexpr int maxSteps = 10;

    DrawMode drawMode = DrawMode::Select;
    Engine::Color activeColor{0, 0, 0, 1};
    LineSettings lineSettings;
    bool mouseDown = false;
    Engine::Vector2 lastDrawMousePosition;
    // Layout settings.
    Engine::Color canvasColor{1, 1, 1, 1};
    std::shared_ptr<Engine::Texture2D> originalSample;
    // The garment template by name (pooled group "Kits"), when no template is given directly.
    std::string originalSampleName;
    Engine::Vector2 sampleOffset{0, -6};
    bool allowOnlyOnSample = false;
    bool allowFillToBorder = true;
    Engine::Handle<Engine::GameObject> colorListenerGob;

    // The one-time set-up: finds the image and rectangle and makes the first picture (the
    // template, or a blank surface). Does nothing once done.
    void SetUp();
    bool Started() const { return started; }

    int paintWidth() const;
    int paintHeight() const;
    const Engine::Vector2& mousePosition() const { return pointer; }
    // Clamped to x in [1, W - 1] and y in [-(H - 1), -1].
    void SetMousePosition(const Engine::Vector2& local);
    std::shared_ptr<Engine::Texture2D> texture() const { return shown; }
    const PaintCanvas* Canvas() const { return canvas ? &*canvas : nullptr; }
    const PaintHistory& History() const { return history; }

    void Undo();
    void Redo();
    void ResetSteps() { history.Reset(); }
    // Restores the template (a blank surface when there is none); undoable.
    void SampleOriginal();
    // A snapshot at the end of the next update.
    void SaveStep() { shouldSaveStep = true; }

    // The picture as PNG in standard Base64; none (logged) when it cannot be encoded.
    std::optional<std::string> EncodeToBase64() const;
    // Shows the stored picture of the record, fitted to the surface. The error text when the
    // record's picture cannot be restored (the surface is left as it was).
    std::optional<std::string> ResetTexture(const Kelm::TailorKit& tailorKit);
    // A blank surface of canvasColor.
    void ResetTexture();

    // Pointer input in the rectangle's local space, as the event handlers hand it on.
    void Press(const Engine::Vector2& local);
    void BeginDrag(const Engine::Vector2& local);
    void DragTo(const Engine::Vector2& local);
    void Release();
    void Click(const Engine::Vector2& local);

    void OnPointerDown(Engine::PointerEventData& data) override;
    void OnPointerUp(Engine::PointerEventData& data) override;
    void OnPointerClick(Engine::PointerEventData& data) override;
    void OnBeginDrag(Engine::PointerEventData& data) override;
    void OnDrag(Engine::PointerEventData& data) override;
    void OnEndDrag(Engine::PointerEventData& data) override;

    // The local point of a screen point (canvas overlays: screen over the canvas's scale).
    Engine::Vector2 LocalPoint(const Engine::Vector2& screen) const;
    // The screen point of a local point; the inverse of LocalPoint.
    Engine::Vector2 ScreenPoint(const Engine::Vector2& local) const;

protected:
    void Start() override;
    void Update() override;

private:
    bool IsShape() const;
    Engine::Color32 BrushColour() const;
    void SetupFromOriginal();
    void AssignPixels(const std::vector<Engine::Color32>& pixels);
    void Upload();
    void DoSaveStep();
    void PressAction();
    void ClickAction();

    Engine::Handle<Engine::RawImage> rawImage;
    Engine::Handle<Engine::RectTransform> rectTransform;
    std::optional<PaintCanvas> canvas;
    std::shared_ptr<Engine::Texture2D> shown;
    PaintHistory history{maxSteps};
    Engine::Vector2 pointer{1, -1};
    bool shouldSaveStep = false;
    bool started = false;
};

}  // namespace Kelm::Draw
