// Feeds arbitrary bytes to setStateInformation, as a host does with a damaged or
// foreign session file. Invariants, checked after every input:
//  - no crash and no sanitizer report;
//  - no parameter is NaN or infinite, or outside its range;
//  - the state is either left exactly as it was (the same saved bytes) or loaded:
//    the bytes then hold a document the processor may accept, every parameter the
//    document gives a plain number inside its range holds that value (as the
//    parameter's own range takes it), every parameter the document leaves out
//    holds its default, and the loaded state saves and loads again unchanged.
// The first byte picks the state the processor starts from (defaults or a random
// setting), so a loader that falls back to defaults on failure is caught too.

#include "FuzzerSupport.h"
#include "processor/ChannelAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace
{
using FuzzerSupport::invariantBroken;

void checkEveryParameterIsFiniteAndInRange (ChannelAudioProcessor& processor)
{
    for (const auto& [id, pointer] : ChannelAudioProcessor::rawValuePointers)
    {
        auto* parameter = processor.parameters.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        const float raw = (processor.*pointer)->load();
        const float normalised = parameter->getValue();

        if (! std::isfinite (raw) || ! std::isfinite (normalised))
            invariantBroken ("a parameter is not finite:", id);
        if (raw < range.start || raw > range.end || normalised < 0.0f || normalised > 1.0f)
            invariantBroken ("a parameter left its range:", id);
    }
}

/** The value a parameter takes when it is set to value in its own units. */
float valueTakenBy (juce::RangedAudioParameter& scratch, float value)
{
    scratch.setValueNotifyingHost (scratch.convertTo0to1 (value));
    return scratch.convertFrom0to1 (scratch.getValue());
}

/** The value of a text that is a plain decimal number and nothing else (white
    space around it allowed), or nothing. */
std::optional<float> plainNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty() || trimmed.find_first_not_of ("0123456789+-.eE") != std::string::npos)
        return std::nullopt;

    char* end = nullptr;
    const auto number = std::strtod (trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size())
        return std::nullopt;
    return static_cast<float> (number);
}

/** Equal up to the rounding of a trip through the normalised range and back. */
bool nearlyEqual (float a, float b)
{
    return std::abs (a - b) <= 1.0e-5f * juce::jmax (1.0f, std::abs (b));
}

void checkLoaded (ChannelAudioProcessor& processor, const juce::XmlElement& document)
{
    // The last child naming a parameter, whatever its tag, is the one it follows.
    std::map<juce::String, const juce::XmlElement*> childFor;
    for (const auto* child : document.getChildIterator())
        if (child->hasAttribute ("id"))
            childFor[child->getStringAttribute ("id")] = child;

    static auto* scratch = new ChannelAudioProcessor(); // lives for the whole run

    for (const auto& [id, pointer] : ChannelAudioProcessor::rawValuePointers)
    {
        auto* parameter = processor.parameters.getParameter (id);
        auto* scratchParameter = scratch->parameters.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        const float loaded = (processor.*pointer)->load();

        const auto found = childFor.find (id);
        if (found == childFor.end() || ! found->second->hasAttribute ("value"))
        {
            if (! nearlyEqual (loaded, valueTakenBy (*scratchParameter, range.convertFrom0to1 (parameter->getDefaultValue()))))
                invariantBroken ("a parameter the document leaves out is not at its default:", id);
            continue;
        }

        // An ordinary number inside the range must load as it stands; anything
        // else may load as the default or be held to the range.
        const auto stored = plainNumber (found->second->getStringAttribute ("value"));
        if (stored && std::isfinite (*stored) && *stored >= range.start && *stored <= range.end)
        {
            const float expected = valueTakenBy (*scratchParameter, *stored);
            if (! nearlyEqual (loaded, expected))
                invariantBroken ("a parameter did not take the value the document gives it:", id);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzerSupport::startJuceOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;

    ChannelAudioProcessor processor;
    if (size > 0 && (data[0] & 1) != 0)
    {
        juce::Random random (static_cast<juce::int64> (size));
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
    }

    juce::MemoryBlock before, after;
    processor.getStateInformation (before);

    processor.setStateInformation (data, static_cast<int> (size));

    checkEveryParameterIsFiniteAndInRange (processor);
    processor.getStateInformation (after);

    if (after == before)
        return 0; // left exactly as it was (or given exactly what it had)

    const auto document = juce::AudioProcessor::getXmlFromBinary (data, static_cast<int> (size));
    if (document == nullptr || ! document->hasTagName (processor.parameters.state.getType()))
        invariantBroken ("a document the processor must refuse changed its state");

    checkLoaded (processor, *document);

    // What was loaded saves and loads again to the same values.
    ChannelAudioProcessor again;
    again.setStateInformation (after.getData(), static_cast<int> (after.getSize()));
    for (const auto& [id, pointer] : ChannelAudioProcessor::rawValuePointers)
        if (! nearlyEqual ((again.*pointer)->load(), (processor.*pointer)->load()))
            invariantBroken ("a loaded state did not survive saving and loading:", id);

    return 0;
}
