/*
 * Drives a ChannelAudioProcessor through pre-allocated float and double buffers as a host would.
 * The constructor builds a seeded noise table and caches a pointer to every parameter in
 * rawValuePointers order. prepare() then fixes layout, precision and buffer sizes; after it the
 * fill methods write inputs, process() runs a block in place, and outputPeak() and
 * outputIsFinite() read back only the last block's samples. usingDoublePrecision picks which
 * buffer each of these touches.
 */
#include "helpers/ProcessorHarness.h"

#include <cmath>

namespace
{
juce::AudioProcessor::BusesLayout makeLayout (ProcessorHarness::Layout layout)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    // The loop buses, send out and return in, are both stereo or both disabled; only the main
    // input changes width.
    const auto loop = layout == ProcessorHarness::Layout::stereoWithoutLoop ? juce::AudioChannelSet::disabled() : stereo;
    const auto mainInput = layout == ProcessorHarness::Layout::monoInputWithLoop ? juce::AudioChannelSet::mono() : stereo;

    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses = { mainInput, loop };
    buses.outputBuses = { stereo, loop };
    return buses;
}

template <typename Sample>
double peakOf (const juce::AudioBuffer<Sample>& buffer, int numSamples)
{
    double peak = 0.0;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto magnitude = std::abs (static_cast<double> (samples[i]));
            // The negated comparison lets a NaN, for which every comparison is false, enter the
            // branch.
            if (! (magnitude <= peak)) // a NaN makes the peak infinite
                peak = std::isnan (magnitude) ? HUGE_VAL : magnitude;
        }
    }
    return peak;
}

constexpr std::size_t noiseTableSize = 1 << 16; // 1.4 s at 48 kHz before it repeats
constexpr std::size_t noiseChannelOffset = 9973; // a prime: the channels never line up

/** Sets each input channel's samples to value (i, channel) and clears the other channels. */
template <typename Sample, typename Value>
void fillInputs (juce::AudioBuffer<Sample>& buffer, int numInputs, int numSamples, Value&& value)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = channel < numInputs ? static_cast<Sample> (value (i, channel)) : Sample();
    }
}
} // namespace

ProcessorHarness::ProcessorHarness() : processor (std::make_unique<ChannelAudioProcessor>())
{
    // A fixed seed makes the table, and so every run's input, the same each time.
    juce::Random random (1);
    noiseTable.resize (noiseTableSize);
    for (auto& sample : noiseTable)
        sample = 2.0 * random.nextDouble() - 1.0;

    for (int index = 0; index < numParameters; ++index)
    {
        // The index used by parameter(int) follows the order of rawValuePointers, whose first
        // members are the ids.
        auto* found = processor->parameters.getParameter (ChannelAudioProcessor::rawValuePointers[static_cast<std::size_t> (index)].first);
        jassert (found != nullptr);
        parameters[static_cast<std::size_t> (index)] = found;
    }
}

void ProcessorHarness::prepare (double sampleRate, int maximumBlockSize, bool doublePrecision, Layout layout)
{
    usingDoublePrecision = doublePrecision;
    // Releasing first lets prepare() be called again with another layout or rate;
    // setRateAndBufferSizeDetails stores what prepareToPlay then receives, as a host does.
    processor->releaseResources();
    const bool layoutAccepted = processor->setBusesLayout (makeLayout (layout));
    jassert (layoutAccepted);
    juce::ignoreUnused (layoutAccepted);
    processor->setProcessingPrecision (doublePrecision ? juce::AudioProcessor::doublePrecision
                                                       : juce::AudioProcessor::singlePrecision);
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);

    const auto numChannels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    // Both buffers are sized so either precision can be chosen later, and cleared so unfilled
    // channels start silent.
    floatBuffer.setSize (numChannels, maximumBlockSize);
    doubleBuffer.setSize (numChannels, maximumBlockSize);
    floatBuffer.clear();
    doubleBuffer.clear();
    // The MIDI buffer reserves its room here and is passed empty to every block.
    midi.ensureSize (256);
    lastBlockSize = 0;
}

void ProcessorHarness::fillNoise (int numSamples, double peak)
{
    auto next = [this, peak] (int i, int channel)
    {
        // Example: with noisePosition 100, sample 3 on channel 1 reads index 100 + 3 + 9973 =
        // 10076, wrapped by the table size.
        const auto index = (noisePosition + static_cast<std::size_t> (i) + static_cast<std::size_t> (channel) * noiseChannelOffset) % noiseTableSize;
        return peak * noiseTable[index];
    };
    if (usingDoublePrecision)
        fillInputs (doubleBuffer, processor->getTotalNumInputChannels(), numSamples, next);
    else
        fillInputs (floatBuffer, processor->getTotalNumInputChannels(), numSamples, next);
    // Advancing by the block length makes the next block continue the noise where this one
    // stopped.
    noisePosition = (noisePosition + static_cast<std::size_t> (numSamples)) % noiseTableSize;
}

void ProcessorHarness::fillConstant (int numSamples, double value)
{
    auto next = [value] (int, int) { return value; };
    if (usingDoublePrecision)
        fillInputs (doubleBuffer, processor->getTotalNumInputChannels(), numSamples, next);
    else
        fillInputs (floatBuffer, processor->getTotalNumInputChannels(), numSamples, next);
}

template <typename Sample>
void ProcessorHarness::processBuffer (juce::AudioBuffer<Sample>& buffer, int numSamples, bool hostBypass)
{
    jassert (numSamples <= buffer.getNumSamples());

    // A host hands over a buffer exactly as long as the block; this one refers to
    // the harness's channels (up to 32 channel pointers live inside the buffer object).
    juce::AudioBuffer<Sample> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);
    if (hostBypass)
        processor->processBlockBypassed (block, midi);
    else
        processor->processBlock (block, midi);
}

void ProcessorHarness::process (int numSamples, bool hostBypass)
{
    // Recorded so outputPeak() scans only the samples this block wrote.
    lastBlockSize = numSamples;
    if (usingDoublePrecision)
        processBuffer (doubleBuffer, numSamples, hostBypass);
    else
        processBuffer (floatBuffer, numSamples, hostBypass);
}

bool ProcessorHarness::outputIsFinite() const
{
    return std::isfinite (outputPeak());
}

double ProcessorHarness::outputPeak() const
{
    return usingDoublePrecision ? peakOf (doubleBuffer, lastBlockSize) : peakOf (floatBuffer, lastBlockSize);
}

juce::RangedAudioParameter& ProcessorHarness::parameter (int index) const
{
    return *parameters[static_cast<std::size_t> (index)];
}

juce::RangedAudioParameter& ProcessorHarness::parameter (const juce::String& id) const
{
    auto* found = processor->parameters.getParameter (id);
    jassert (found != nullptr);
    return *found;
}

void ProcessorHarness::setNormalised (const juce::String& id, float normalisedValue)
{
    parameter (id).setValueNotifyingHost (normalisedValue);
}

void ProcessorHarness::setValue (const juce::String& id, float value)
{
    auto& target = parameter (id);
    target.setValueNotifyingHost (target.convertTo0to1 (value));
}

void ProcessorHarness::setAllNormalised (float normalisedValue)
{
    for (auto* each : parameters)
        each->setValueNotifyingHost (normalisedValue);
}

void ProcessorHarness::randomiseAll (juce::Random& random)
{
    for (auto* each : parameters)
        each->setValueNotifyingHost (random.nextFloat());
}
