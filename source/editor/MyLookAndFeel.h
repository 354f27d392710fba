#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the editor's sliders: a square slider as a rounded cell filled up to its
    value's level, any other shape as a rounded track with a block sliding along
    its longer side. Everything else keeps juce::LookAndFeel_V4's drawing.

    A slider carrying the property "isBool" or "isBipolar" is two-sided: its cell
    is empty at the centre value, fills upwards from the bottom above it and
    fills downwards from the top, in the negative colour, below it.
*/
class MyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MyLookAndFeel();
    ~MyLookAndFeel() override;

    /** Draws a cell when the slider is square, otherwise a bar. Only the slider's
        own size, its properties and sliderPos are used; the other geometry and
        the style are ignored. */
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;

    // Written by the editor whenever it applies a colour scheme; transparent
    // until then.
    juce::Colour sliderBackgroundColour;
    juce::Colour sliderFillColour;
    juce::Colour sliderNegativeColour;

private:
    void drawLevelCell (juce::Graphics& g, float size, float sliderPos, bool twoSided) const;
    void drawBar (juce::Graphics& g, float width, float height, float sliderPos) const;

    JUCE_DECLARE_NON_COPYABLE (MyLookAndFeel)
};
