/*
 * Edits a picture held in memory and shows it through a texture on the raw image. The pointer
 * handlers convert screen points to local ones; presses and drags mostly just record state, and
 * Update does the painting once a frame while the pointer is down, whereas a click acts at once.
 * Each edit goes to the canvas first and reaches the screen through Upload. Snapshots for undo are
 * requested by a flag and taken at the end of Update. SetUp has to run before there is a canvas to
 * paint on.
 */
#include "Scripts/Presentation/BracPaint.h"

#include <cmath>

#include "Scripts/Content/TailorKit.h"
#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/PaintPicture.h"
#include "engine/UI/PointerEventData.h"

namespace Kelm::Draw {

namespace {

// The zero vector stands for "no point yet". SetMousePosition keeps x at 1 or more, so a real
// pointer position is never mistaken for it.
bool IsNone(const Engine::Vector2& point) {
    return point.SqrMagnitude() < 1e-10f;
}

}  // namespace

void BracPaint::Reflect(Engine::TypeBuilder<BracPaint>& t) {
    t.Field("drawMode", &BracPaint::drawMode)
        .Field("activeColor", &BracPaint::activeColor)
        .Field("canvasColor", &BracPaint::canvasColor)
        .Field("originalSampleName", &BracPaint::originalSampleName)
        .Field("sampleOffset", &BracPaint::sampleOffset)
        .Field("allowOnlyOnSample", &BracPaint::allowOnlyOnSample)
        .Field("allowFillToBorder", &BracPaint::allowFillToBorder)
        .Field("colorListenerGob", &BracPaint::colorListenerGob)
        .Message("Undo", &BracPaint::Undo)
        .Message("Redo", &BracPaint::Redo);
}

void BracPaint::Start() {
    SetUp();
}

void BracPaint::SetUp() {
    // Start, SampleOriginal and the kit form of ResetTexture all come through here, and whichever
    // is first does the work. The rectangle must be found before the picture is made, because the
    // canvas takes its size from it.
    if (started)
        return;
    rawImage = GetComponent<Engine::RawImage>();
    rectTransform = GetComponent<Engine::RectTransform>();
    started = true;
    // A template assigned directly wins over the name.
    if (!originalSample && !originalSampleName.empty()) {
        if (Vendor* store = Vendor::Instance()) {
            if (auto sample = store->GetAndPool<TextureAsset>(originalSampleName, "Kits", true))
                originalSample = sample->texture;
        }
    }
    if (originalSample)
        SetupFromOriginal();
    else
        ResetTexture();
}

int BracPaint::paintWidth() const {
    const Engine::RectTransform* rect = rectTransform.Get();
    // Rounds up and never goes below 1, so the canvas has at least one pixel: a width of 256.3
    // gives 257.
    return rect != nullptr ? std::max(1, static_cast<int>(std::ceil(rect->Width()))) : 1;
}

int BracPaint::paintHeight() const {
    const Engine::RectTransform* rect = rectTransform.Get();
    return rect != nullptr ? std::max(1, static_cast<int>(std::ceil(rect->Height()))) : 1;
}

void BracPaint::SetMousePosition(const Engine::Vector2& local) {
    const float w = static_cast<float>(canvas ? canvas->Width() : paintWidth());
    const float h = static_cast<float>(canvas ? canvas->Height() : paintHeight());
    // On a 256 by 256 canvas x stays in 1 to 255 and y in -255 to -1. The inner fmax keeps the
    // bounds in order on a canvas one pixel wide. A NaN coordinate also ends up in range, because
    // fmin and fmax return their other operand.
    pointer.x = std::fmin(std::fmax(local.x, 1.0f), std::fmax(w - 1, 1.0f));
    pointer.y = std::fmin(std::fmax(local.y, -std::fmax(h - 1, 1.0f)), -1.0f);
}

Engine::Vector2 BracPaint::LocalPoint(const Engine::Vector2& screen) const {
    const Engine::RectTransform* rect = rectTransform.Get();
    if (rect == nullptr)
        return screen;
    const Engine::Canvas* root = rect->OwnRootCanvas();
    const float scale = root != nullptr ? root->ScaleFactor() : 1.0f;
    return rect->CanvasToLocal(screen / scale);
}

Engine::Vector2 BracPaint::ScreenPoint(const Engine::Vector2& local) const {
    const Engine::RectTransform* rect = rectTransform.Get();
    if (rect == nullptr)
        return local;
    const Engine::Canvas* root = rect->OwnRootCanvas();
    const float scale = root != nullptr ? root->ScaleFactor() : 1.0f;
    return rect->LocalToCanvas(local) * scale;
}

bool BracPaint::IsShape() const {
    return drawMode == DrawMode::Line || drawMode == DrawMode::Circle ||
           drawMode == DrawMode::Square;
}

Engine::Color32 BracPaint::BrushColour() const {
    // The eraser paints transparent white.
    return drawMode == DrawMode::Erase ? Engine::Color32(255, 255, 255, 0)
                                       : Engine::Color32(activeColor);
}

void BracPaint::Press(const Engine::Vector2& local) {
    SetMousePosition(local);
    mouseDown = true;
    if (IsShape() && canvas) {
        // The picture before the shape; PressAction puts it back each frame before drawing the
        // shape anew.
        lineSettings.pixelBackup = canvas->Pixels();
        lineSettings.startPosition = pointer;
    }
}

// Leaves the backup and start point as Press set them, so a shape stays anchored where the pointer
// went down, not where the drag began.
void BracPaint::BeginDrag(const Engine::Vector2& local) {
    SetMousePosition(local);
    mouseDown = true;
}

void BracPaint::DragTo(const Engine::Vector2& local) {
    SetMousePosition(local);
}

void BracPaint::Release() {
    mouseDown = false;
    // Fill and Eyedrop are left out, since their work happens in Click, which asks for its own
    // snapshot.
    if (drawMode == DrawMode::Draw || drawMode == DrawMode::Erase || IsShape())
        SaveStep();
}

void BracPaint::Click(const Engine::Vector2& local) {
    SetMousePosition(local);
    ClickAction();
    SaveStep();
}

void BracPaint::OnPointerDown(Engine::PointerEventData& data) {
    Press(LocalPoint(data.position));
}

void BracPaint::OnPointerUp(Engine::PointerEventData&) {
    Release();
}

void BracPaint::OnPointerClick(Engine::PointerEventData& data) {
    Click(LocalPoint(data.position));
}

void BracPaint::OnBeginDrag(Engine::PointerEventData& data) {
    BeginDrag(LocalPoint(data.position));
}

void BracPaint::OnDrag(Engine::PointerEventData& data) {
    DragTo(LocalPoint(data.position));
}

void BracPaint::OnEndDrag(Engine::PointerEventData&) {
    Release();
}

void BracPaint::Update() {
    if (!mouseDown) {
        if (IsShape()) {
            lineSettings.pixelBackup.clear();
            lineSettings.startPosition = Engine::Vector2(0, 0);
        }
        // Forgetting the last point keeps the next stroke from being joined to the end of this
        // one.
        lastDrawMousePosition = Engine::Vector2(0, 0);
    } else {
        PressAction();
    }
    // Comes after the painting so that the snapshot includes this frame's work. Several requests
    // within one frame, such as a pointer up and a click, make a single step.
    if (shouldSaveStep) {
        DoSaveStep();
        shouldSaveStep = false;
    }
}

void BracPaint::PressAction() {
    if (!canvas)
        return;
    const int width = lineSettings.radius;
    const Engine::Color32 colour = BrushColour();
    if (drawMode == DrawMode::Draw || drawMode == DrawMode::Erase) {
        // The circle makes a dot even when the pointer rests; the thick line then closes the gap
        // to the previous frame's point, which a fast stroke would otherwise leave open.
        canvas->DrawCircle(pointer, width, colour);
        if (!IsNone(lastDrawMousePosition))
            canvas->DrawThickLine(lastDrawMousePosition, pointer, width, colour);
        Upload();
        lastDrawMousePosition = pointer;
        return;
    }
    if (!IsShape())
        return;
    // Press takes the backup only in a shape mode, so a switch to one while the pointer is down
    // starts its shape here.
    if (lineSettings.pixelBackup.empty())
        lineSettings.pixelBackup = canvas->Pixels();
    if (IsNone(lineSettings.startPosition))
        lineSettings.startPosition = pointer;
    // Rubber band: only this frame's shape shows over the picture as it was.
    canvas->SetPixels(lineSettings.pixelBackup);
    const Engine::Vector2 start = lineSettings.startPosition;
    if (drawMode == DrawMode::Line) {
        canvas->DrawThickLine(start, pointer, width, colour);
    } else if (drawMode == DrawMode::Circle) {
        // The start and the pointer are the two ends of a diameter: from (10, -10) to (40, -50)
        // the distance is 50, so the radius is 25 and the centre (25, -30).
        const int radius = static_cast<int>(std::ceil((pointer - start).Magnitude() / 2));
        canvas->DrawBorderCircle((start + pointer) / 2, width, radius, colour);
    } else {
        const int w = static_cast<int>(std::ceil(pointer.x - start.x));
        // Local y falls going down, so the sign is turned to make a downward drag a positive
        // height: from -10 to -50 gives 40. Dragging up or to the left gives negative sizes.
        const int h = -static_cast<int>(std::ceil(pointer.y - start.y));
        canvas->DrawBorderSquare(start, width, w, h, colour);
    }
    Upload();
}

void BracPaint::ClickAction() {
    if (!canvas)
        return;
    const int column = static_cast<int>(std::ceil(pointer.x));
    const int row = static_cast<int>(std::ceil(pointer.y));
    if (drawMode == DrawMode::Eyedrop) {
        activeColor = canvas->PixelWrapped(column, row).ToColor();
        if (Engine::GameObject* listener = colorListenerGob.Get())
            listener->SendMessage("OnPaintColorChange", std::any(activeColor));
    } else if (drawMode == DrawMode::Fill) {
        // The fill takes its row as a positive count down from the top, so a pointer y of -12.4 is
        // rounded to -12 and passed as 12. Eyedrop passes the negative row unchanged.
        if (canvas->FillAt(column, -row, Engine::Color32(activeColor)))
            Upload();
    }
}

void BracPaint::Upload() {
    if (!canvas)
        return;
    // The same texture is reused while the size matches; AssignPixels drops it first to force a
    // new one.
    if (!shown || shown->Width() != canvas->Width() || shown->Height() != canvas->Height())
        shown = std::make_shared<Engine::Texture2D>(canvas->Width(), canvas->Height());
    shown->SetPixels(canvas->Pixels());
    shown->Apply();
    if (Engine::RawImage* image = rawImage.Get())
        image->texture = shown;
}

// Needs an existing canvas, which is used here without a check. Replaces the whole picture and
// requests a snapshot, which makes the replacement undoable.
void BracPaint::AssignPixels(const std::vector<Engine::Color32>& pixels) {
    canvas->SetPixels(pixels);
    // A new texture, so whoever still shows the old picture keeps it.
    shown.reset();
    Upload();
    SaveStep();
}

void BracPaint::DoSaveStep() {
    if (canvas)
        history.Save(canvas->Pixels());
}

void BracPaint::Undo() {
    // Uses Upload and not AssignPixels, so stepping through the history does not itself request a
    // new step.
    if (auto pixels = history.Undo(); pixels && canvas) {
        canvas->SetPixels(*pixels);
        Upload();
    }
}

void BracPaint::Redo() {
    if (auto pixels = history.Redo(); pixels && canvas) {
        canvas->SetPixels(*pixels);
        Upload();
    }
}

void BracPaint::ResetTexture() {
    const Engine::Color32 blank(canvasColor);
    // The old canvas is discarded and the size read from the rectangle again, so the sample
    // settings have to be handed over anew each time.
    canvas.emplace(paintWidth(), paintHeight(), blank);
    canvas->sample = originalSample;
    canvas->sampleOffset = sampleOffset;
    canvas->allowOnlyOnSample = allowOnlyOnSample;
    canvas->allowFillToBorder = allowFillToBorder;
    AssignPixels(canvas->Pixels());
}

void BracPaint::SetupFromOriginal() {
    // Makes the canvas and fills it with canvasColor, which stays visible wherever the template
    // does not reach. Its snapshot request and the one below share a flag, so only the finished
    // template is saved.
    ResetTexture();
    if (!originalSample)
        return;
    std::vector<Engine::Color32> pixels = canvas->Pixels();
    const int w = canvas->Width();
    // Copies only the overlap, unscaled: a template 256 wide on a canvas 300 wide leaves columns
    // 256 to 299 blank. Rows are indexed by the canvas width, so row 2, column 5 is pixel 605
    // there.
    const int columns = std::min(w, originalSample->Width());
    const int rows = std::min(canvas->Height(), originalSample->Height());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(column)] = originalSample->GetPixel32(column, row);
    }
    AssignPixels(pixels);
}

void BracPaint::SampleOriginal() {
    // The template may still have to be looked up by name, which SetUp does.
    SetUp();
    if (originalSample)
        SetupFromOriginal();
    else
        ResetTexture();
}

std::optional<std::string> BracPaint::EncodeToBase64() const {
    if (!canvas)
        return std::nullopt;
    auto text = PaintPicture::Encode(canvas->Pixels(), canvas->Width(), canvas->Height());
    if (!text) {
        Engine::Log::Error("Paint surface: the picture could not be encoded: {}", text.Error());
        return std::nullopt;
    }
    return std::move(text).Value();
}

std::optional<std::string> BracPaint::ResetTexture(const Kelm::TailorKit& tailorKit) {
    // Both ways through SetUp end with a canvas, which the lines below rely on.
    SetUp();
    const std::string text = tailorKit.TextureDataB64().value_or("");
    auto pixels = PaintPicture::Decode(text, canvas->Width(), canvas->Height());
    // Returning before AssignPixels leaves the picture and its history untouched. Here a returned
    // text means failure and none means success, the reverse of EncodeToBase64.
    if (!pixels)
        return pixels.Error();
    AssignPixels(pixels.Value());
    return std::nullopt;
}

TAVRIN_REGISTER_COMPONENT(BracPaint);

}  // namespace Kelm::Draw
