#pragma once

#include "processor/ChannelAudioProcessor.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/** Small fixtures for saved-state tests: blocks in the saved byte form, and the
    48 live parameter values of a processor.
*/
namespace SavedStateBlocks
{
using Values = std::array<float, 48>;

/** The 48 live values, in the processor's member order. */
inline Values valuesOf (const ChannelAudioProcessor& processor)
{
    Values values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (processor.*ChannelAudioProcessor::rawValuePointers[i].second)->load();

    return values;
}

inline float valueOf (ChannelAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

/** Sets a parameter as the host would, in its own units. */
inline void setValue (ChannelAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** What a value becomes on its way through the parameter's range. */
inline float throughRange (ChannelAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
}

inline float defaultOf (ChannelAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

/** A dozen settings away from the defaults: on/off switches, a discrete
    detection power, both crossovers off, the reverse-logarithmic slew, and a
    value so small that it is written with an exponent.
*/
inline const std::vector<std::pair<const char*, float>>& editedSettings()
{
    static const std::vector<std::pair<const char*, float>> settings {
        { "fxLoopPosition", 1.0f }, { "polarity", 1.0f },        { "liveMode", 1.0f },
        { "dynLowCompPower", 2.0f }, { "dynCrossover1", 20.0f }, { "dynCrossover2", 20000.0f },
        { "dynSlew", 0.9f },         { "width", 0.25f },         { "hpFreq", 120.0f },
        { "eqPeakDB", -6.5f },       { "eqTiltDB", 3.0e-6f },    { "dynAttackTime", 0.5f },
        { "outputDB", 3.5f },
    };
    return settings;
}

inline void applyEditedSettings (ChannelAudioProcessor& processor)
{
    for (const auto& [id, value] : editedSettings())
        setValue (processor, id, value);
}

inline juce::MemoryBlock save (ChannelAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void load (ChannelAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

/** The XML text of a well-formed saved block (without its zero byte). */
inline std::string textOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()) + 8, block.getSize() - 9 };
}

/** "VC2!", the given length field, the text and a zero byte. */
inline juce::MemoryBlock wrap (const std::string& text, std::int32_t lengthField, const char* magic = "VC2!")
{
    juce::MemoryOutputStream out;
    out.write (magic, 4);
    out.writeInt (lengthField);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** A block in the saved byte form around any text. */
inline juce::MemoryBlock wrap (const std::string& text)
{
    return wrap (text, static_cast<std::int32_t> (text.size()));
}
} // namespace SavedStateBlocks
