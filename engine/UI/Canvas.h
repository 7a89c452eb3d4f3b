#pragma once

#include <cstdint>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Math/Vector2.h"
#include "engine/UI/LayoutRebuilder.h"

namespace Engine {

class GameObject;

// The root of an interface tree, or a nested canvas that sorts on its own.
//
// A root canvas covers the screen: its size in canvas units is pixelSize / ScaleFactor().
// pixelSize is the size of the screen in pixels; the headless default stays fixed, a desktop
// back end writes the window's size into it. Canvases draw (and take the pointer) in order of
// SortingOrder(), higher on top; canvases of equal order stack in creation order. A nested
// canvas uses its own sortingOrder only with overrideSorting, else it draws with its parent.
//
// Layout groups and fitters below a root canvas are rebuilt at the end of every frame
// (after LateUpdate), and at once by ForceUpdate().
class Canvas : public Component {
    TAVRIN_COMPONENT(Canvas, Component)
public:
    enum class ScaleMode {
        ConstantPixelSize = 0,    // scaleFactor as set
        ScaleWithScreenSize = 1,  // fits referenceResolution to the screen
    };

    static void Reflect(TypeBuilder<Canvas>& t);

    int sortingOrder = 0;
    bool overrideSorting = false;
    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{1920.0f, 1080.0f};
    // 0 matches the width, 1 the height, between blends them (logarithmically).
    float matchWidthOrHeight = 0.0f;
    Vector2 pixelSize{1920.0f, 1080.0f};

    // The effective scale of canvas units to pixels; always above 0.
    float ScaleFactor() const;
    // The root canvas's size in canvas units.
    Vector2 CanvasSize() const;
    bool IsRootCanvas() const;
    // The topmost canvas of this one's tree (itself when it is the root).
    Canvas& RootCanvas();
    // The order this canvas draws in: its own when root or overriding, else its parent's.
    int SortingOrder() const;

    // Rebuilds the layout of this canvas's tree now.
    void ForceUpdate();

    // The root canvas above (or on) an object, or nullptr.
    static Canvas* RootOf(const GameObject& object);
    // Rebuilds the layout of every root canvas now.
    static void ForceUpdateCanvases();

protected:
    void LateUpdate() override;

private:
    // The nearest canvas above, kept until the tree's shape changes.
    Canvas* ParentCanvas() const;

    LayoutTree layoutTree;
    mutable bool parentKnown = false;
    mutable std::uint64_t parentTreeAt = 0;
    mutable Canvas* parentCanvas = nullptr;
};

}  // namespace Engine
