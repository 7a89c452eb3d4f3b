/*
 * Maps a clamped value to anchors and pointer positions back to a value. Pointer handlers turn the
 * position into a fraction of the track, the fraction into a value by interpolation, and pass it
 * to Set, which clamps, stores, moves the visuals and then notifies. OnPointerDown has to run
 * before OnInitializePotentialDrag, because it records whether the press hit the handle and the
 * drag threshold depends on that.
 */
#include "engine/UI/Slider.h"

#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/HandleCodec.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/PointerEventData.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("stepSize", &Slider::stepSize);
}
TAVRIN_REGISTER_COMPONENT(Slider);

void Slider::OnEnable() {
    // Writes the clamped value back without raising onValueChanged.
    value = ClampValue(value);
    UpdateVisuals();
}

float Slider::ClampValue(float input) const {
    // The limits may be given in either order, so they are sorted before clamping.
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    // NaN and infinities become the lower limit.
    float v = std::isfinite(input) ? Mathf::Clamp(input, lo, hi) : lo;
    return wholeNumbers ? Mathf::Round(v) : v;
}

float Slider::NormalizedValue() const {
    // An empty range has no meaningful fraction, so it reads as 0.
    if (Mathf::Approximately(minValue, maxValue))
        return 0.0f;
    return Mathf::InverseLerp(minValue, maxValue, Value());
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(Mathf::Lerp(minValue, maxValue, normalized));
}

void Slider::Set(float newValue, bool sendCallback) {
    float clamped = ClampValue(newValue);
    // An unchanged value raises no event, but the anchors are still refreshed because the limits
    // or the direction may have changed since.
    if (clamped == value) {
        UpdateVisuals();
        return;
    }
    value = clamped;
    // Visuals move before the event, so listeners find the anchors already matching the new value.
    UpdateVisuals();
    if (sendCallback)
        onValueChanged.Invoke(value);
}

// Only the anchors along the slider's axis are written. With value 3 in 0..10, LeftToRight fills 0
// to 0.3 and puts the handle at 0.3; RightToLeft fills 0.7 to 1 and puts it at 0.7.
void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin[axis] = reverse ? 1.0f - n : 0.0f;
        fill->anchorMax[axis] = reverse ? 1.0f : n;
    }
    if (RectTransform* handle = handleRect.Get()) {
        float at = reverse ? 1.0f - n : n;
        handle->anchorMin[axis] = at;
        handle->anchorMax[axis] = at;
    }
}

std::optional<float> Slider::PointerFraction(const PointerEventData& data) const {
    // The area the value maps onto: the handle's parent, else the fill's, else the slider.
    RectTransform* area = nullptr;
    if (RectTransform* handle = handleRect.Get())
        area = handle->ParentRect();
    if (area == nullptr && fillRect.Get() != nullptr)
        area = fillRect->ParentRect();
    if (area == nullptr)
        area = RectTransform::Of(*gameObject);
    Canvas* canvas = Canvas::RootOf(*gameObject);
    if (area == nullptr || canvas == nullptr)
        return std::nullopt;
    // The pointer position is divided by the scale factor to get canvas units before it is
    // converted to the area's local space.
    Vector2 local = area->CanvasToLocal(data.position / canvas->ScaleFactor());
    Rect r = area->LocalRect();
    int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    float length = axis == 0 ? r.width : r.height;
    // A flat area would mean dividing by zero below, so it gives no answer and the callers leave
    // the value alone.
    if (length <= 0.0f || !std::isfinite(local[axis]))
        return std::nullopt;
    // Pointers beyond the ends count as the ends. For an area from -100 to 100, local x -50 gives
    // 50 / 200 = 0.25, which RightToLeft turns into 0.75.
    float n = Mathf::Clamp01((local[axis] - r.min()[axis]) / length);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom)
        n = 1.0f - n;
    return n;
}

bool Slider::PointerOnHandle(const PointerEventData& data) const {
    RectTransform* handle = handleRect.Get();
    Canvas* canvas = Canvas::RootOf(*gameObject);
    // Without an active handle the press counts as one on the track.
    if (handle == nullptr || canvas == nullptr || !handle->gameObject->ActiveInHierarchy())
        return false;
    return RectTransform::CanvasRectOf(*handle->gameObject)
        .Contains(data.position / canvas->ScaleFactor());
}

float Slider::TrackStep() const {
    float range = std::abs(maxValue - minValue);
    // A range of 10 gives a step of 0.5, raised to 1 with whole numbers so that a press can reach
    // the next value.
    float step = stepSize > 0.0f ? stepSize : range / 20.0f;
    return wholeNumbers ? std::max(1.0f, Mathf::Round(step)) : step;
}

void Slider::UpdateDrag(const PointerEventData& data) {
    if (std::optional<float> n = PointerFraction(data))
        SetNormalizedValue(*n);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    // Reset before the early return, so a press that is ignored does not keep the answer of the
    // previous one.
    pressOnHandle = false;
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    pressOnHandle = PointerOnHandle(data);
    if (pressOnHandle)
        return;
    std::optional<float> n = PointerFraction(data);
    if (!n)
        return;
    // One step towards the pointer, stopping where the pointer is.
    float target = Mathf::Lerp(minValue, maxValue, *n);
    float current = Value();
    float step = TrackStep();
    // In 0..1 with step 0.05 and value 0.2, a press at 0.8 gives 0.25, while a press at 0.22 stops
    // at 0.22.
    float moved =
        target > current ? std::min(current + step, target) : std::max(current - step, target);
    SetValue(moved);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    // The handle follows the pointer at once; from the track only a real drag does.
    data.useDragThreshold = !pressOnHandle;
}

void Slider::OnDrag(PointerEventData& data) {
    // Checked on each drag event, so a slider disabled in mid-drag stops following the pointer.
    if (data.button == PointerButton::Left && IsInteractable())
        UpdateDrag(data);
}

}  // namespace Engine
