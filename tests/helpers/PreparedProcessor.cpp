/*
 * Builds a ChannelAudioProcessor with a chosen bus layout, sets parameters exactly, prepares it
 * and streams whole signals through it in host-sized blocks. The layout is set at construction,
 * before prepare(), which must come before run(). set() writes both the host-visible normalised
 * value and the raw value the chain reads. runThrough pads every buffer channel to the longest
 * input and copies the inputs in; runBlocks then converts each block to float or double, processes
 * it in place and writes the result back over the same channels.
 */
#include "helpers/PreparedProcessor.h"

#include <algorithm>

PreparedProcessor::PreparedProcessor() : PreparedProcessor (Layout {}) {}

PreparedProcessor::PreparedProcessor (Layout layout)
    : processor (std::make_unique<ChannelAudioProcessor>())
{
    auto buses = processor->getBusesLayout();
    // Input bus 0 is the main input; output bus 1 and input bus 1 are the send and return buses,
    // disabled when the layout turns them off. The jassert only fires in debug builds.
    buses.inputBuses.getReference (0) = layout.mainInput == MainInput::mono ? juce::AudioChannelSet::mono()
                                                                              : juce::AudioChannelSet::stereo();
    buses.outputBuses.getReference (1) = layout.sendEnabled ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    buses.inputBuses.getReference (1) = layout.returnEnabled ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    const bool accepted = processor->setBusesLayout (buses);
    jassert (accepted);
    juce::ignoreUnused (accepted);
}

PreparedProcessor PreparedProcessor::withSectionBypassed (Settings settings, double sampleRate, int blockSize, Layout layout)
{
    PreparedProcessor fixture (layout);
    // The section bypass is set before the settings, so an entry for the same id in the list
    // overrides it.
    fixture.set ("filterAndDynByp", 1.0f);

    for (const auto& [id, value] : settings)
        fixture.set (id, value);

    fixture.prepare (sampleRate, blockSize);
    return fixture;
}

void PreparedProcessor::set (const char* parameterId, float value)
{
    auto* parameter = processor->parameters.getParameter (parameterId);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (processor->parameters.getParameterRange (parameterId).convertTo0to1 (value));
    // The mapping there and back may round; the chain reads this value.
    processor->parameters.getRawParameterValue (parameterId)->store (value);
}

void PreparedProcessor::prepare (double rate, int maximumBlockSize)
{
    sampleRate = rate;
    preparedBlockSize = maximumBlockSize;
    processor->prepareToPlay (rate, maximumBlockSize);
}

int PreparedProcessor::bufferChannels() const
{
    return std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
}

std::vector<testsignals::Signal> PreparedProcessor::run (const std::vector<testsignals::Signal>& inputChannels, int blockSize, bool singlePrecision)
{
    return runThrough (inputChannels, blockSize, singlePrecision, false);
}

std::vector<testsignals::Signal> PreparedProcessor::runBypassed (const std::vector<testsignals::Signal>& inputChannels, int blockSize, bool singlePrecision)
{
    return runThrough (inputChannels, blockSize, singlePrecision, true);
}

std::vector<testsignals::Signal> PreparedProcessor::runStereo (const testsignals::Signal& left, const testsignals::Signal& right, int blockSize)
{
    return run ({ left, right }, blockSize);
}

namespace
{
template <typename SampleType>
void runBlocks (ChannelAudioProcessor& processor,
                std::vector<testsignals::Signal>& channels,
                int numChannels,
                int numSamples,
                int blockSize,
                bool bypassed)
{
    // The buffer is allocated once at the full block size, and setSize with avoidReallocating true
    // only shortens it for a last, shorter block. Example: 1000 samples in blocks of 256 give
    // three blocks of 256 and one of 232.
    juce::AudioBuffer<SampleType> buffer (numChannels, std::max (blockSize, 1));
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto length = std::min (blockSize, numSamples - start);
        buffer.setSize (numChannels, length, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < length; ++i)
                buffer.setSample (channel, i, static_cast<SampleType> (channels[static_cast<size_t> (channel)][static_cast<size_t> (start + i)]));

        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < length; ++i)
                channels[static_cast<size_t> (channel)][static_cast<size_t> (start + i)] = static_cast<double> (buffer.getSample (channel, i));
    }
}
} // namespace

std::vector<testsignals::Signal> PreparedProcessor::runThrough (const std::vector<testsignals::Signal>& inputChannels,
                                                                int blockSize,
                                                                bool singlePrecision,
                                                                bool bypassed)
{
    const auto numChannels = bufferChannels();
    size_t numSamples = 0;

    for (const auto& channel : inputChannels)
        numSamples = std::max (numSamples, channel.size());

    // Buffer channels beyond the inputs given, such as the return when only two channels are
    // passed, run as silence; shorter inputs are zero-padded, and inputs beyond bufferChannels()
    // are dropped.
    std::vector<testsignals::Signal> channels (static_cast<size_t> (numChannels), testsignals::Signal (numSamples, 0.0));

    for (size_t channel = 0; channel < std::min (inputChannels.size(), channels.size()); ++channel)
        std::copy (inputChannels[channel].begin(), inputChannels[channel].end(), channels[channel].begin());

    // A block size of zero or less falls back to the size passed to prepare().
    if (blockSize <= 0)
        blockSize = preparedBlockSize;

    if (singlePrecision)
        runBlocks<float> (*processor, channels, numChannels, static_cast<int> (numSamples), blockSize, bypassed);
    else
        runBlocks<double> (*processor, channels, numChannels, static_cast<int> (numSamples), blockSize, bypassed);

    return channels;
}
