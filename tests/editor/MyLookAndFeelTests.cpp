#include "editor/MyLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour background (0xff102030u);
const juce::Colour fill (0xff40c080u);
const juce::Colour negative (0xffbf3f7fu);
const juce::Colour nothing (0x00000000u);

void applyTestColours (MyLookAndFeel& lookAndFeel)
{
    lookAndFeel.sliderBackgroundColour = background;
    lookAndFeel.sliderFillColour = fill;
    lookAndFeel.sliderNegativeColour = negative;
}

/** Paints one slider of the given size, as juce::Slider would, into a clear image. */
juce::Image paintSlider (MyLookAndFeel& lookAndFeel, juce::Slider& slider, float sliderPos)
{
    juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g (image);
    // The geometry arguments are deliberately wrong: only the slider's own size counts.
    lookAndFeel.drawLinearSlider (g, 7, 7, 3, 3, sliderPos, 0.0f, 1.0f, slider.getSliderStyle(), slider);
    return image;
}
} // namespace

TEST (MyLookAndFeel, LevelCellShowsTheValueFromTheBottomOrBothWaysFromTheCentre)
{
    enum Kind { plain, bipolar, onOff };
    struct Case
    {
        Kind kind;
        float sliderPos; // 0 is the top of a 50-pixel cell: the maximum
        juce::Colour top, upperMiddle, lowerMiddle, bottom;
    };

    // Probes inside the inner square at y = 6, 20, 30 and 44.
    const Case cases[] = {
        { plain, 0.0f, fill, fill, fill, fill },
        { plain, 25.0f, background, background, fill, fill },
        { plain, 50.0f, background, background, background, background },
        { plain, -10.0f, fill, fill, fill, fill },                          // past the end: still one cell
        { bipolar, 25.0f, background, background, background, background }, // centre: only the outer shape
        { bipolar, 0.0f, fill, fill, fill, fill },
        { bipolar, 12.5f, background, background, fill, fill },
        { bipolar, 37.5f, negative, negative, background, background },
        { bipolar, 50.0f, negative, negative, negative, negative },
        { onOff, 50.0f, negative, negative, negative, negative },           // off is the bottom of a two-sided cell
        { onOff, 0.0f, fill, fill, fill, fill },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (static_cast<int> (c.kind)) + " at " + juce::String (c.sliderPos));
        MyLookAndFeel lookAndFeel;
        applyTestColours (lookAndFeel);
        // A horizontal style on purpose: a square slider is a cell whatever its style.
        juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
        slider.setSize (50, 50);
        if (c.kind == bipolar)
            slider.getProperties().set ("isBipolar", true);
        if (c.kind == onOff)
            slider.getProperties().set ("isBool", true);

        const auto image = paintSlider (lookAndFeel, slider, c.sliderPos);
        EXPECT_EQ (image.getPixelAt (25, 6), c.top);
        EXPECT_EQ (image.getPixelAt (25, 20), c.upperMiddle);
        EXPECT_EQ (image.getPixelAt (25, 30), c.lowerMiddle);
        EXPECT_EQ (image.getPixelAt (25, 44), c.bottom);

        // The rim between the outer and the inner square is always background,
        // and the rounded corners leave the cell's corners untouched.
        EXPECT_EQ (image.getPixelAt (1, 25), background);
        EXPECT_EQ (image.getPixelAt (0, 0), nothing);
        EXPECT_EQ (image.getPixelAt (49, 49), nothing);
    }
}

TEST (MyLookAndFeel, BarBlockSlidesAlongTheLongerSide)
{
    struct Case
    {
        int width, height;
        float sliderPos;
        juce::Rectangle<int> insideBlock;  // its centre lines must be block all through
        juce::Point<int> beforeBlock, afterBlock;
    };

    // Horizontal 300 x 20: block {2.5 + p / 300 * 262.5, 2.5, 32.5, 15};
    // vertical 40 x 600: block {5, 5 + p / 600 * 525, 30, 65}.
    const Case cases[] = {
        { 300, 20, 150.0f, { 135, 3, 30, 14 }, { 132, 10 }, { 167, 10 } },  // block 133.75 .. 166.25
        { 300, 20, 0.0f, { 3, 3, 31, 14 }, { 1, 10 }, { 36, 10 } },         // 2.5 .. 35
        { 300, 20, 300.0f, { 266, 3, 31, 14 }, { 263, 10 }, { 298, 10 } },  // 265 .. 297.5
        { 40, 600, 300.0f, { 6, 268, 28, 64 }, { 20, 266 }, { 20, 333 } },  // 267.5 .. 332.5
        { 40, 600, 600.0f, { 6, 531, 28, 64 }, { 20, 528 }, { 20, 596 } },  // 530 .. 595
        { 200, 20, 100.0f, { 92, 3, 16, 14 }, { 88, 10 }, { 112, 10 } },    // any other shape: 90 .. 110
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " at " + juce::String (c.sliderPos));
        MyLookAndFeel lookAndFeel;
        applyTestColours (lookAndFeel);
        // The style is vertical even for the horizontal bars: only the shape counts.
        juce::Slider slider (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
        slider.setSize (c.width, c.height);
        slider.getProperties().set ("isBipolar", true); // makes no difference to a bar

        const auto image = paintSlider (lookAndFeel, slider, c.sliderPos);
        // The block's corners are rounded, so probe its two centre lines.
        const auto centre = c.insideBlock.getCentre();
        for (int x = c.insideBlock.getX(); x < c.insideBlock.getRight(); ++x)
            ASSERT_EQ (image.getPixelAt (x, centre.y), fill) << x << ", " << centre.y;
        for (int y = c.insideBlock.getY(); y < c.insideBlock.getBottom(); ++y)
            ASSERT_EQ (image.getPixelAt (centre.x, y), fill) << centre.x << ", " << y;

        EXPECT_EQ (image.getPixelAt (c.beforeBlock.x, c.beforeBlock.y), background);
        EXPECT_EQ (image.getPixelAt (c.afterBlock.x, c.afterBlock.y), background);
        EXPECT_EQ (image.getPixelAt (0, 0), nothing);
    }
}

TEST (MyLookAndFeel, NothingShowsBeforeASchemeIsApplied)
{
    MyLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    slider.setSize (50, 50);
    const auto image = paintSlider (lookAndFeel, slider, 0.0f);

    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    // Nor does juce::Slider's own outline around a bar without a text box.
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxOutlineColourId).getAlpha(), 0);
}
