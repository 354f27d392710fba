/*
 * Maps each control shape to its pixel sizes; none, or any value not listed, falls through to all
 * zeros.
 */
#include "editor/ControlStyle.h"

ControlStyleMetrics getControlStyleMetrics (ControlStyle style) noexcept
{
    switch (style)
    {
        case ControlStyle::square: return { 50, 50, 60, 50, 50 };
        case ControlStyle::horizontalBar: return { 300, 20, 30, 20, 300 };
        case ControlStyle::verticalBar: return { 40, 600, 0, 600, 40 };
        case ControlStyle::none: break;
    }
    return {};
}
