/*
 * Turns the static parameterTable into the layout installed in the processor's
 * AudioProcessorValueTreeState. Each definition's range kind selects a NormalisableRange, and its
 * text kind selects the display and parse functions the host uses. Definitions with the onOff
 * range become AudioParameterBool, and all others become AudioParameterFloat. Parameters are added
 * group by group in parameterGroups order, then the ungrouped ones. A definition whose groupId
 * matches no group id is left out of the layout.
 */
#include "processor/ChannelAudioProcessor.h"
#include "processor/LinkedValueTexts.h"
#include "processor/ParameterTable.h"
#include "processor/RangeMappings.h"
#include "processor/ValueTexts.h"

#include <cstring>

namespace
{
using FloatAttributes = juce::AudioParameterFloatAttributes;
using BoolAttributes = juce::AudioParameterBoolAttributes;

// The detectionPowers range ignores start and end and offers exactly the five steps 0.25, 0.5, 1,
// 2 and 4. The onOff range falls through to a linear range, but makeParameter never reaches this
// for onOff definitions.
juce::NormalisableRange<float> makeRange (const ParameterDefinition& p)
{
    switch (p.range)
    {
        case ParameterRange::logarithmic: return makeLogRange (p.start, p.end);
        case ParameterRange::reverseLogarithmic: return makeReverseLogRange (p.start, p.end);
        case ParameterRange::detectionPowers: return makeDiscreteRange ({ 0.25f, 0.5f, 1.0f, 2.0f, 4.0f });
        case ParameterRange::linear:
        case ParameterRange::onOff: break;
    }
    return makeLinearRange (p.start, p.end);
}

// Wraps a value-to-text and text-to-value pair as float attributes. The int passed to toText is
// the host's length limit, which the lambdas below ignore.
FloatAttributes floatTexts (std::function<juce::String (float, int)> toText,
                            std::function<float (const juce::String&)> fromText)
{
    return FloatAttributes().withStringFromValueFunction (std::move (toText)).withValueFromStringFunction (std::move (fromText));
}

// Only the displayed text is replaced, so parsing typed text is left to AudioParameterBool's
// default.
BoolAttributes boolTexts (std::function<juce::String (bool, int)> toText)
{
    return BoolAttributes().withStringFromValueFunction (std::move (toText));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ChannelAudioProcessor::createParameterLayout()
{
    using namespace ValueTexts;
    using namespace LinkedValueTexts;

    // The linked texts read other parameters' live values; the raw pointers are
    // fetched right after the layout is installed, before any text is asked for.
    auto* processor = this;

    // The processor pointer is captured instead of values, so each linked text reads the threshold
    // and ratio at the moment the host asks for it.
    auto makeFloatAttributes = [processor] (ParameterText text) -> FloatAttributes
    {
        switch (text)
        {
            case ParameterText::percent: return floatTexts (percentToText, textToPercent);
            case ParameterText::decibels: return floatTexts (decibelsToText, textToNumber);
            case ParameterText::pan: return floatTexts (panToText, textToPan);
            case ParameterText::frequency: return floatTexts (frequencyToText, textToFrequency);
            case ParameterText::q: return floatTexts (qToText, textToNumber);
            case ParameterText::eqPosition: return floatTexts (eqPositionToText, textToPercent);
            case ParameterText::negatorMix: return floatTexts (negatorMixToText, textToPercent);
            case ParameterText::ratio: return floatTexts (ratioToText, textToNumber);
            case ParameterText::multiplier: return floatTexts (multiplierToText, textToNumber);
            case ParameterText::transientTime: return floatTexts (transientTimeToText, textToNumber);
            case ParameterText::slew: return floatTexts (slewToText, textToPercent);
            case ParameterText::crossover: return floatTexts (crossoverToText, textToFrequency);
            case ParameterText::power: return floatTexts (powerToText, textToNumber);
            case ParameterText::smoothTime: return floatTexts (smoothTimeToText, textToNumber);
            case ParameterText::sagTime: return floatTexts (sagTimeToText, textToNumber);
            case ParameterText::gain: return floatTexts (gainToDecibelsText, decibelsTextToGain);

            // For example, with dynThreshold at -20 and a value of 0.5, the text is (-20 + 80) ×
            // 0.5 − 80, giving "-50.0 db".
            case ParameterText::lowerThreshold:
                return floatTexts ([processor] (float v, int) { return lowerThresholdToText (v, processor->dynThresholdValue->load()); },
                                   [processor] (const juce::String& t) { return textToLowerThreshold (t, processor->dynThresholdValue->load()); });

            // For example, with threshold -20, ratio 4 and value 2, the level is (1 − 2/4) × -20,
            // shown as "-10.0 db".
            case ParameterText::negatorThreshold:
                return floatTexts ([processor] (float v, int)
                                   { return negatorThresholdToText (v, processor->dynThresholdValue->load(), processor->dynRatioValue->load()); },
                                   [processor] (const juce::String& t)
                                   { return textToNegatorThreshold (t, processor->dynThresholdValue->load(), processor->dynRatioValue->load()); });

            // The three values are fetched by id on every call. Example with both crossovers on,
            // at 200 and 2000 Hz, compensation 1 and value 10: the edges stay at 200 and 2000, so
            // the bands read 10×20000/200 = 1000, then 100, then 10 ms.
            case ParameterText::bandTimes:
                return floatTexts ([processor] (float v, int)
                                   {
                                       auto& tree = processor->parameters;
                                       return bandTimesToText (v,
                                                               tree.getRawParameterValue ("dynCrossover1")->load(),
                                                               tree.getRawParameterValue ("dynCrossover2")->load(),
                                                               tree.getRawParameterValue ("dynCompensation")->load());
                                   },
                                   textToBandTime);

            // These text kinds belong only to bool parameters, so a float definition that uses one
            // reaches the assertion below.
            case ParameterText::fxLoopPosition:
            case ParameterText::stereoOrder:
            case ParameterText::bypass:
            case ParameterText::polarity:
            case ParameterText::onOff: break;
        }
        jassertfalse; // an on/off text on a continuous parameter
        return {};
    };

    auto makeBoolAttributes = [] (ParameterText text) -> BoolAttributes
    {
        if (text == ParameterText::fxLoopPosition) return boolTexts (fxLoopPositionToText);
        if (text == ParameterText::stereoOrder) return boolTexts (stereoOrderToText);
        if (text == ParameterText::bypass) return boolTexts (bypassToText);
        if (text == ParameterText::polarity) return boolTexts (polarityToText);
        jassert (text == ParameterText::onOff); // a continuous text on an on/off parameter
        return boolTexts (onOffToText);
    };

    // Every parameter gets version 1 in its ParameterID. A bool parameter starts on for any
    // nonzero table default.
    auto makeParameter = [&] (const ParameterDefinition& p) -> std::unique_ptr<juce::RangedAudioParameter>
    {
        const juce::ParameterID id { p.id, 1 };
        if (p.range == ParameterRange::onOff)
            return std::make_unique<juce::AudioParameterBool> (id, p.name, p.defaultValue != 0.0f, makeBoolAttributes (p.text));

        return std::make_unique<juce::AudioParameterFloat> (id, p.name, makeRange (p), p.defaultValue, makeFloatAttributes (p.text));
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& group : parameterGroups)
    {
        // "|" is the subgroup separator the group reports to hosts.
        auto parameterGroup = std::make_unique<juce::AudioProcessorParameterGroup> (group.id, group.name, "|");
        // The whole table is scanned for each group, so parameters within a group keep table
        // order. Ids are compared with strcmp because they are C strings, whose pointers need not
        // match.
        for (const auto& p : parameterTable)
            if (p.groupId != nullptr && std::strcmp (p.groupId, group.id) == 0)
                parameterGroup->addChild (makeParameter (p));
        layout.add (std::move (parameterGroup));
    }

    // Ungrouped definitions follow every group, in table order.
    for (const auto& p : parameterTable)
        if (p.groupId == nullptr)
            layout.add (makeParameter (p));

    return layout;
}
