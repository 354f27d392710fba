#include "editor/ColourScheme.h"

// In each scheme the negative fill is the RGB complement of the fill, so a
// two-sided cell reads as the same control turned inside out below its centre.
const ColourScheme standardColourScheme {
    juce::Colour (0xff2d6ae0u), // background
    juce::Colour (0xffffffffu), // text
    juce::Colour (0xff000000u), // modified text
    juce::Colour (0xffffff00u), // modified background
    juce::Colour (0xffffffffu), // slider background
    juce::Colour (0xff2d6ae0u), // slider fill
    juce::Colour (0xffd2951fu), // slider negative
};

const ColourScheme liveColourScheme {
    juce::Colour (0xff000000u),
    juce::Colour (0xffffffffu),
    juce::Colour (0xff000000u),
    juce::Colour (0xff00ffffu),
    juce::Colour (0xff1e1e1eu),
    juce::Colour (0xffe02d6au),
    juce::Colour (0xff1fd295u),
};

// Transparent black, written out rather than copied from juce::Colours so that
// it does not depend on the order in which static objects are initialised.
const juce::Colour clearBackgroundColour { 0x00000000u };
