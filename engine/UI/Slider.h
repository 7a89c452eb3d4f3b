#pragma once

#include "engine/UI/Selectable.h"
#include "engine/UI/UIEvent.h"

namespace Engine {

class RectTransform;

// A value between minValue and maxValue (whole numbers only with wholeNumbers), set by
// pressing or dragging along the slider. fillRect is stretched to the value and handleRect
// placed at it, through their anchors.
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
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    void OnEnable() override;

private:
    void Set(float newValue, bool sendCallback);
    void UpdateDrag(const PointerEventData& data);
};

}  // namespace Engine
