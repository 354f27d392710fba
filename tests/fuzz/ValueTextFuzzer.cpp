// Feeds arbitrary texts to the parameters' text-to-value conversions, as a host
// does with whatever a user types into its parameter field. Input layout:
//   byte 0       which of the 48 parameters reads the text;
//   bytes 1 to 5 the settings of the parameters the linked texts read
//                (threshold, ratio, both crossovers, compensation);
//   the rest     the text, as UTF-8 when it is valid UTF-8, else as Latin-1.
// Invariants: no crash and no sanitizer report; the value a text gives is a
// finite position in 0..1; setting the parameter to it leaves a finite value
// inside the parameter's range; and the text shown for that value reads back.

#include "FuzzerSupport.h"
#include "processor/ChannelAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using FuzzerSupport::invariantBroken;

const char* const linkedTextInputs[] = { "dynThreshold", "dynRatio", "dynCrossover1", "dynCrossover2", "dynCompensation" };

juce::String textFrom (const std::uint8_t* bytes, std::size_t size)
{
    // A VST 3 host hands the text over as UTF-16, and the plug-in receives it converted
    // from that. Bytes that pass JUCE's UTF-8 check can still be malformed (an overlong
    // form such as E0 80 80 for U+0000), which no such text can contain: a juce::String
    // holding them breaks its own length bookkeeping. The round trip through UTF-16
    // gives what a host would deliver.
    const auto* characters = reinterpret_cast<const char*> (bytes);
    if (juce::CharPointer_UTF8::isValidString (characters, static_cast<int> (size)))
        return juce::String (juce::String::fromUTF8 (characters, static_cast<int> (size)).toUTF16());

    std::vector<juce::juce_wchar> latin1 (bytes, bytes + size);
    latin1.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (latin1.data()));
}

void checkPosition (float position, const juce::String& id, const char* what)
{
    if (! std::isfinite (position) || position < 0.0f || position > 1.0f)
        invariantBroken (what, id.toRawUTF8());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzerSupport::startJuceOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t header = 1 + std::size (linkedTextInputs);
    if (size < header || size > 4096)
        return 0;

    static auto* processor = new ChannelAudioProcessor(); // lives for the whole run

    for (std::size_t i = 0; i < std::size (linkedTextInputs); ++i)
        processor->parameters.getParameter (linkedTextInputs[i])->setValueNotifyingHost (static_cast<float> (data[1 + i]) / 255.0f);

    const auto& [id, pointer] = ChannelAudioProcessor::rawValuePointers[data[0] % ChannelAudioProcessor::rawValuePointers.size()];
    auto* parameter = processor->parameters.getParameter (id);
    const auto& range = parameter->getNormalisableRange();
    const auto text = textFrom (data + header, size - header);

    const float position = parameter->getValueForText (text);
    checkPosition (position, id, "a text gave a position that is not finite or not in 0..1:");

    parameter->setValueNotifyingHost (position);
    const float value = (processor->*pointer)->load();
    if (! std::isfinite (value) || value < range.start || value > range.end)
        invariantBroken ("a text set a value that is not finite or out of range:", id);

    // The text shown for the value reads back to a legal position as well.
    const auto shown = parameter->getCurrentValueAsText();
    checkPosition (parameter->getValueForText (shown), id, "a shown text did not read back:");

    return 0;
}
