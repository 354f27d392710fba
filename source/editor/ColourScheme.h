#pragma once

#include <juce_graphics/juce_graphics.h>

/** The seven colours of one editor layout: the window and its labels, and the
    three colours the look-and-feel draws the sliders with. */
struct ColourScheme
{
    juce::Colour background;         // window fill
    juce::Colour text;               // every label and the caption
    juce::Colour modifiedText;       // name of a parameter away from its default
    juce::Colour modifiedBackground; // behind the name of a parameter away from its default
    juce::Colour sliderBackground;   // outer shape of every slider
    juce::Colour sliderFill;         // level of a cell, block of a bar
    juce::Colour sliderNegative;     // level of a two-sided cell below its centre
};

/** Blue window, white sliders: the full layout ("liveMode" off). */
extern const ColourScheme standardColourScheme;

/** Black window, dark sliders: the live layout ("liveMode" on). */
extern const ColourScheme liveColourScheme;

/** Behind the name of a parameter that sits at its default: nothing. */
extern const juce::Colour clearBackgroundColour;
