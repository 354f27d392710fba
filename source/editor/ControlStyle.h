#pragma once

#include <cstdint>

/** The shape of one parameter control in the editor's layouts. */
enum class ControlStyle : std::int32_t
{
    none = 0,          // no control placed yet
    square = 1,        // 50 x 50 level cell
    horizontalBar = 2, // 300 x 20 bar
    verticalBar = 3    // 40 x 600 bar
};

/** The sizes that the layout builder uses for one ControlStyle. */
struct ControlStyleMetrics
{
    int width = 0;                // slider width
    int height = 0;               // slider height
    int rowStep = 0;              // gap below the slider to the next control of its column
    int labelHeight = 0;          // height of the name and value label boxes
    int widthAsPreviousStyle = 0; // how far the next column starts to the right, before the gap
};

/** Returns the sizes of a style; ControlStyle::none has only zeros. */
ControlStyleMetrics getControlStyleMetrics (ControlStyle style) noexcept;
