#pragma once
// Children in cells of one size, row by row, with spacing between cells; a fixed number of
// columns (or rows), or as many columns as fit the width. The block of cells is placed by
// childAlignment. Every child is sized to the cell.

#include "platform/math/Vector2.h"
#include "platform/ui/LayoutGroup.h"

enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

class GridLayoutGroup final : public LayoutGroup {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    void CalculateLayout(int axis) override;
    void SetLayout(int axis) override;

    // Columns and rows of the children at the group's current width.
    int columns() const;
    int rows() const;

    static void Reflect(Reflector& r);

private:
    float BlockSize(int axis, int cells) const;
};
