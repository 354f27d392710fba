#include "editor/MyLookAndFeel.h"

MyLookAndFeel::MyLookAndFeel()
{
    // A bar slider without a text box gets a one-pixel outline from juce::Slider
    // itself; our shapes are rounded and have none.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000u));
}

MyLookAndFeel::~MyLookAndFeel() = default;

void MyLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int, int,
                                      float sliderPos, float, float,
                                      juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& properties = slider.getProperties();
    const auto isBool = static_cast<bool> (properties.getWithDefault ("isBool", false));
    const auto isBipolar = static_cast<bool> (properties.getWithDefault ("isBipolar", false));

    const auto width = static_cast<float> (slider.getWidth());
    const auto height = static_cast<float> (slider.getHeight());

    if (width == height)
        drawLevelCell (g, width, sliderPos, isBool || isBipolar);
    else
        drawBar (g, width, height, sliderPos);
}

void MyLookAndFeel::drawLevelCell (juce::Graphics& g, float size, float sliderPos, bool twoSided) const
{
    g.setColour (sliderBackgroundColour);
    g.fillRoundedRectangle ({ 0.0f, 0.0f, size, size }, size / 2.25f);

    g.setColour (sliderFillColour);
    const auto level = 1.0f - sliderPos / size; // proportion of the value, from the bottom

    // A strip taken from the bottom or the top of the cell; a value past either
    // end still gives at most the whole cell, and never less than nothing.
    auto stripHeight = [size] (float proportion) { return juce::jlimit (0.0f, size, proportion * size); };

    juce::Rectangle<float> visible;
    if (! twoSided)
    {
        const auto h = stripHeight (level);
        visible = { 0.0f, size - h, size, h };
    }
    else if (level >= 0.5f)
    {
        const auto h = stripHeight ((level - 0.5f) * 2.0f);
        visible = { 0.0f, size - h, size, h };
    }
    else
    {
        g.setColour (sliderNegativeColour);
        visible = { 0.0f, 0.0f, size, stripHeight (1.0f - 2.0f * level) };
    }

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRectangle (visible);
    g.reduceClipRegion (clip);

    const auto inset = size * 0.0625f;
    const auto inner = size - 2.0f * inset;
    g.fillRoundedRectangle ({ inset, inset, inner, inner }, inner / 2.25f);
}

void MyLookAndFeel::drawBar (juce::Graphics& g, float width, float height, float sliderPos) const
{
    const auto big = juce::jmax (width, height);
    const auto small = juce::jmin (width, height);

    g.setColour (sliderBackgroundColour);
    g.fillRoundedRectangle ({ 0.0f, 0.0f, width, height }, small / 3.0f);

    // The block is an eighth of the bar long (less its insets) and travels so
    // that its leading edge meets the inset at one end and its trailing edge
    // the inset at the other.
    g.setColour (sliderFillColour);
    const auto inset = small * 0.125f;
    const auto thickness = small - 2.0f * inset;
    const auto length = big * 0.125f - 2.0f * inset;
    const auto offset = sliderPos / big * (big - big * 0.125f);

    const auto block = width > height ? juce::Rectangle<float> { inset + offset, inset, length, thickness }
                                      : juce::Rectangle<float> { inset, inset + offset, thickness, length };
    g.fillRoundedRectangle (block, thickness / 3.0f);
}
