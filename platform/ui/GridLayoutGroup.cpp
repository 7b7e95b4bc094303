/*
 * Lays children out in equal cells, filling row by row. CalculateLayout turns the child count into
 * the minimum and preferred block sizes asked of the parent, and SetLayout later places each child
 * by its index in m_children. Heights and placement rest on columns() and rows(); a flexible
 * grid's columns come from its current width, so the width has to be settled before heights are
 * calculated.
 */
#include "platform/ui/GridLayoutGroup.h"

#include "platform/core/Reflector.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

void GridLayoutGroup::Reflect(Reflector& r) {
    r.Base("LayoutGroup");
    r.Field("cellSize", &GridLayoutGroup::cellSize);
    r.Field("spacing", &GridLayoutGroup::spacing);
    r.Field("constraint", &GridLayoutGroup::constraint);
    r.Field("constraintCount", &GridLayoutGroup::constraintCount);
}

float GridLayoutGroup::BlockSize(int axis, int cells) const {
    if (cells <= 0)
        return 0;
    // Gaps lie only between cells: 3 cells of 100 with spacing 10 take 320.
    return cellSize[axis] * static_cast<float>(cells) + spacing[axis] * static_cast<float>(cells - 1);
}

int GridLayoutGroup::columns() const {
    const int n = static_cast<int>(m_children.size());
    const int count = std::max(1, constraintCount);
    if (n == 0)
        return 0;
    switch (constraint) {
    case GridConstraint::FixedColumnCount:
        return std::min(count, n);
    case GridConstraint::FixedRowCount:
        // Rounded up, so 7 children at 3 rows need 3 columns.
        return (n + count - 1) / count;
    case GridConstraint::Flexible:
        break;
    }
    // As many as fit the width at full size.
    const float room = ownSize(0) - paddingTotal(0) + spacing.x;
    // With one spacing added to the room, every cell costs a whole step: (320 + 10) / (100 + 10)
    // gives 3. The 0.001 keeps a rounding error just below a whole number from losing a column.
    const int fit = static_cast<int>(std::floor(room / (cellSize.x + spacing.x) + 0.001f));
    return std::clamp(fit, 1, n);
}

int GridLayoutGroup::rows() const {
    const int n = static_cast<int>(m_children.size());
    const int c = columns();
    return c > 0 ? (n + c - 1) / c : 0;
}

void GridLayoutGroup::CalculateLayout(int axis) {
    const int n = static_cast<int>(m_children.size());
    const int count = std::max(1, constraintCount);
    int minCells = 0, preferredCells = 0;
    if (axis == 0) {
        if (constraint == GridConstraint::FixedColumnCount)
            minCells = preferredCells = std::min(count, n);
        else if (constraint == GridConstraint::FixedRowCount)
            minCells = preferredCells = n > 0 ? (n + count - 1) / count : 0;
        else {
            minCells = n > 0 ? 1 : 0;
            // Asks for a roughly square block, since the final width is not settled yet: 5
            // children prefer 3 columns.
            preferredCells = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
    } else {
        minCells = preferredCells = rows();
    }
    const float pad = paddingTotal(axis);
    SetTotals(axis, pad + BlockSize(axis, minCells), pad + BlockSize(axis, preferredCells), 0);
}

void GridLayoutGroup::SetLayout(int axis) {
    const int c = columns();
    if (c == 0)
        return;
    const int r = rows();
    const float block = BlockSize(axis, axis == 0 ? c : r);
    const float start = StartOffset(axis, block);
    const float step = cellSize[axis] + spacing[axis];
    for (size_t i = 0; i < m_children.size(); ++i) {
        const int index = static_cast<int>(i);
        // With 3 columns, child 4 lands in column 1 of row 1, counted from 0.
        const int cell = axis == 0 ? index % c : index / c;
        SetChildAlongAxis(*m_children[i], axis, start + step * static_cast<float>(cell), cellSize[axis]);
    }
}
