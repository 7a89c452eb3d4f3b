#pragma once

#include <optional>

#include "engine/UI/Selectable.h"
#include "engine/UI/UIEvent.h"

namespace Engine {

class RectTransform;

// A value between minValue and maxValue (whole numbers only with wholeNumbers). Pressing the
// handle and dragging moves it with the pointer; pressing the track beside the handle moves the
// value one step towards the pointer (never past it), and dragging on from there follows the
// pointer. fillRect is stretched to the value and handleRect placed at it, through their
// anchors.
class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
    TAVRIN_COMPONENT(Slider, Selectable)
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    static void Reflect(TypeBuilder<Slider>& t);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    // Read through Value(); direct writes are clamped there.
    float value = 0.0f;
    Direction direction = Direction::LeftToRight;
    // How far a press on the track moves the value; 0 means a twentieth of the range (at least
    // 1 with whole numbers).
    float stepSize = 0.0f;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;

    UIEvent<float> onValueChanged;

    float Value() const { return ClampValue(value); }
    void SetValue(float newValue) { Set(newValue, true); }
    void SetValueWithoutNotify(float newValue) { Set(newValue, false); }
    // 0..1 between minValue and maxValue.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    float ClampValue(float input) const;
    // The step a press on the track moves by.
    float TrackStep() const;
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    void OnEnable() override;

private:
    void Set(float newValue, bool sendCallback);
    // Where the pointer is along the slider, 0..1 from minValue; nothing when it cannot tell.
    std::optional<float> PointerFraction(const PointerEventData& data) const;
    bool PointerOnHandle(const PointerEventData& data) const;
    void UpdateDrag(const PointerEventData& data);
    bool pressOnHandle = false;
};

}  // namespace Engine
