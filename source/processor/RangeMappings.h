#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <vector>

/** Range makers of the continuous parameters.

    All mapping arithmetic is single precision. The logarithmic ranges give the
    finest resolution near the start, the reverse logarithmic ones near the end;
    the discrete range keeps to a list of allowed values through its mapping
    functions alone (its interval stays 0).
*/
juce::NormalisableRange<float> makeLinearRange (float start, float end);
juce::NormalisableRange<float> makeLogRange (float start, float end);
juce::NormalisableRange<float> makeReverseLogRange (float start, float end);
juce::NormalisableRange<float> makeDiscreteRange (std::initializer_list<float> allowedValues);

/** Index of the allowed value nearest to v; ties and NaN keep the lower index. */
int findNearestIndex (const std::vector<float>& values, float v);
