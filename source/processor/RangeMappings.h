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

//==============================================================================
// The mappings the makers install. They apply their formulas to whatever they
// receive: JUCE's range limits positions to 0..1 around them.

/** Position to value on a logarithmic curve from start to end. */
float logFrom0To1 (float start, float end, float position);
/** Value to position on a logarithmic curve; outside 0..1 for values beyond the ends. */
float logTo0To1 (float start, float end, float value);
/** Position to value on the logarithmic curve mirrored so that values crowd towards the end. */
float reverseLogFrom0To1 (float start, float end, float position);
/** Value to position on the mirrored logarithmic curve. */
float reverseLogTo0To1 (float start, float end, float value);
/** Limits a value to start..end; a NaN passes through. */
float clampToRange (float start, float end, float value);

/** Position to allowed value: the nearest index, halves to the even one, limited to the list. */
float discreteFrom0To1 (const std::vector<float>& allowedValues, float position);
/** Allowed value nearest to v, as a position spread evenly over the list's indices. */
float discreteTo0To1 (const std::vector<float>& allowedValues, float value);
/** The allowed value nearest to v. */
float discreteSnap (const std::vector<float>& allowedValues, float value);
/** Index of the allowed value nearest to v; ties and NaN keep the lower index. */
int findNearestIndex (const std::vector<float>& values, float v);
