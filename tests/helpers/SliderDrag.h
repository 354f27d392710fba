#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drives a slider with synthetic mouse events, as a user's drag would: press
    at the slider's centre, move by a number of pixels, release. */
class SliderDrag
{
public:
    explicit SliderDrag (juce::Slider& s) : slider (s), start (s.getLocalBounds().getCentre().toFloat())
    {
        slider.mouseDown (makeEvent (start, false));
    }

    void moveBy (float dx, float dy) { slider.mouseDrag (makeEvent (start + juce::Point<float> (dx, dy), true)); }

    void release (float dx, float dy) { slider.mouseUp (makeEvent (start + juce::Point<float> (dx, dy), true)); }

private:
    juce::MouseEvent makeEvent (juce::Point<float> position, bool dragged) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &slider, &slider, now, start, now, 1, dragged };
    }

    juce::Slider& slider;
    juce::Point<float> start;
};
