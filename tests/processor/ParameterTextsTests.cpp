#include "helpers/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>

// Every parameter through its real texts: the pair each one is given, the texts
// reading back as themselves, and no typed text ever producing NaN or infinity.

namespace
{
struct ShownTexts
{
    const char* id;
    const char* atDefault;
    const char* atTop; // at normalised position 1
};

// Defaults of the linked texts: threshold -18 dB, ratio 2, crossovers 100 Hz and
// 1.4 kHz, compensation 50%.
const ShownTexts shownTexts[] = {
    { "fxLoopMix", "0%", "100%" },
    { "fxLoopSendDB", "0.0 db", "24.0 db" },
    { "fxLoopReturnDB", "0.0 db", "24.0 db" },
    { "fxLoopPosition", "input", "pre-vol" },
    { "width", "100%", "100%" },
    { "pan", "centered", "100% right" },
    { "stereoOrder", "width first", "pan first" },
    { "hpFreq", "20 hz", "20.0 khz" },
    { "hpQ", "0.7", "22.4" },
    { "lpFreq", "20.0 khz", "20.0 khz" },
    { "lpQ", "0.7", "22.4" },
    { "eqFreq", "1.4 khz", "20.0 khz" },
    { "eqQ", "0.6", "4.0" },
    { "eqPeakDB", "0.0 db", "18.0 db" },
    { "eqTiltDB", "0.0 db", "18.0 db" },
    { "eqPosition", "50 / 50", "100 / 0" },
    { "dynBandLink", "0%", "100%" },
    { "dynStereoLink", "0%", "100%" },
    { "dynDriveDB", "0.0 db", "18.0 db" },
    { "dynThreshold", "-18.0 db", "-1.0 db" },
    { "dynLowerThreshold", "off", "-18.0 db" },
    { "dynThreshold2", "-12.6 db", "-9.0 db" },
    { "dynNegMix", "40%", "100%" },
    { "dynRatio", "2.0 : 1.0", "16.0 : 1.0" },
    { "dynVariMuMult", "1.0x", "8.0x" },
    { "dynTransientTime", "0.125 ms", "16.000 ms" },
    { "dynAttackTime", "20 / 19 / 10 ms", "8151 / 7656 / 4096 ms" },
    { "dynReleaseTime", "199 / 187 / 100 ms", "8151 / 7656 / 4096 ms" },
    { "dynSlew", "50.00%", "99.99%" },
    { "dynCompensation", "50%", "100%" },
    { "dynAdaptability", "2.0x", "16.0x" },
    { "dynCrossover1", "100 hz", "off" },
    { "dynCrossover2", "1.4 khz", "off" },
    { "dynLowCompPower", "0.50", "4.00" },
    { "dynHighCompPower", "4.00", "4.00" },
    { "dynLowCompOffset", "100%", "100%" },
    { "dynHighCompOffset", "0%", "100%" },
    { "dynResponsePower", "0.50", "4.00" },
    { "dynKneeDB", "18.0 db", "42.0 db" },
    { "dynSmoothTime", "3.0 ms", "128.0 ms" },
    { "dynSagTime", "512 ms", "8192 ms" },
    { "dynMakeupDB", "0.0 db", "30.0 db" },
    { "dynMix", "100%", "100%" },
    { "filterAndDynByp", "active", "bypassed" },
    { "volumeLinear", "0.0 db", "0.0 db" },
    { "outputDB", "0.0 db", "30.0 db" },
    { "polarity", "normal", "inverted" },
    { "liveMode", "off", "on" },
};

bool isOnOff (const juce::AudioProcessorParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}
} // namespace

TEST (ParameterTexts, EachParameterShowsItsOwnUnits)
{
    ChannelAudioProcessor processor;
    const ParameterAccess parameters (processor);

    for (const auto& shown : shownTexts)
    {
        SCOPED_TRACE (shown.id);
        const auto& parameter = parameters[shown.id];
        EXPECT_EQ (parameter.getCurrentValueAsText(), shown.atDefault);
        EXPECT_EQ (parameter.getText (1.0f, 0), shown.atTop);
        EXPECT_EQ (parameter.getLabel(), ""); // units live in the texts only
    }
}

TEST (ParameterTexts, EveryContinuousTextReadsBackAsItself)
{
    ChannelAudioProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        if (isOnOff (*parameter))
            continue;

        // Positions away from the ends: right beside an off value a text such as "0%"
        // or "20 hz" reads back as the off value itself, which is the value it shows.
        for (float position : { 0.0f, 0.1f, 0.37f, 0.5f, 0.6f, 0.83f, 1.0f })
        {
            const auto text = parameter->getText (position, 0);
            SCOPED_TRACE ((parameter->getName (64) + " at " + juce::String (position) + ": " + text).toStdString());
            const auto shownAgain = parameter->getText (parameter->getValueForText (text), 0);

            // A band-times text reads back as its last number, the top band's time;
            // the lower bands' times are worked out again from that rounded value.
            const auto lastNumber = [] (const juce::String& t) { return t.fromLastOccurrenceOf ("/", false, false); };
            EXPECT_EQ (lastNumber (shownAgain), lastNumber (text));
        }
    }
}

TEST (ParameterTexts, NonFiniteNumbersReadAsNoNumber)
{
    ChannelAudioProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        if (isOnOff (*parameter))
            continue;

        SCOPED_TRACE (parameter->getName (64).toStdString());
        const float noNumber = parameter->getValueForText ("");

        // "1e39" fits a double but overflows a float.
        for (const char* text : { "nan", "-nan", "NaN db", "inf", "-inf", "Infinity", "1e999", "-1e999", "1e39" })
        {
            const float position = parameter->getValueForText (text);
            EXPECT_TRUE (std::isfinite (position)) << text;
            EXPECT_EQ (position, noNumber) << text;
        }
    }
}
