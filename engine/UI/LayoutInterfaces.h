#pragma once

namespace Engine {

// A layout source that works its sizes out ahead of the questions (a group, from its
// children's). The Calculate calls come first, children before parents, once per axis,
// horizontal before vertical. Sources that answer from their own fields need none: a layout
// calls only these, so a tree of labels and pictures costs nothing before its controllers.
class ILayoutInput {
public:
    virtual ~ILayoutInput() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
};

// A component that tells layout groups and fitters how large its object wants to be.
// Sizes below 0 mean "no opinion"; among the sources on one object the highest
// LayoutPriority() with an opinion wins.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float MinWidth() const { return -1.0f; }
    virtual float PreferredWidth() const { return -1.0f; }
    virtual float FlexibleWidth() const { return -1.0f; }
    virtual float MinHeight() const { return -1.0f; }
    virtual float PreferredHeight() const { return -1.0f; }
    virtual float FlexibleHeight() const { return -1.0f; }
    virtual int LayoutPriority() const { return 0; }
};

// A component that sets rectangles: a layout group sets its children's, a fitter its own.
// Called parents before children, horizontal before vertical; self controllers on an object
// run before the other controllers there.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    virtual bool ControlsSelf() const { return false; }
};

}  // namespace Engine
