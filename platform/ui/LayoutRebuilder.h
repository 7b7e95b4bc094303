#pragma once
// The layout pass over one tree of UI objects: every enabled layout group and size fitter on an
// active object, widths before heights, each axis in two sweeps: groups work out their totals
// from the innermost outwards, then fitters and groups set sizes and places from the outermost
// inwards (a fitter before the group on the same object). The UI module runs it on every
// active root canvas before it lays the canvas out. Keeps its list, so a steady UI allocates
// nothing here.

#include <vector>

class Component;
class Transform;

class LayoutRebuilder {
public:
    void Rebuild(Transform& root);

private:
    void Collect(Transform& t);
    std::vector<Component*> m_controllers; // in hierarchy order
};
