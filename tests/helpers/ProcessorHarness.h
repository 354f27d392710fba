#pragma once

#include "processor/ChannelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

/** A ChannelAudioProcessor driven the way a host drives it, in-process: it picks
    a bus layout and a precision, prepares the processor, fills the input and
    "Return" channels with noise, processes blocks of any size up to the prepared
    maximum and automates parameters between blocks.

    Every buffer is made in prepare(), so a block costs nothing but the
    processor's own work: the realtime tests arm their monitor around process()
    alone, and the benchmark times it.
*/
class ProcessorHarness
{
public:
    /** The bus layouts a host may choose. */
    enum class Layout
    {
        stereoWithLoop,   // every bus stereo and active: the default
        monoInputWithLoop, // a mono main input, the loop buses stereo
        stereoWithoutLoop  // main buses only: "Send" and "Return" disabled
    };

    /** The number of parameters, all of them automatable. */
    static constexpr int numParameters = 48;

    ProcessorHarness();

    /** Sets the layout and precision and calls prepareToPlay, as a host does. */
    void prepare (double sampleRate, int maximumBlockSize, bool doublePrecision, Layout layout = Layout::stereoWithLoop);

    /** Fills the first numSamples samples of every input channel with uniform noise
        of the given peak, read from a fixed table (cheap enough to time along with
        the block it feeds); each channel reads its own stretch of the table. */
    void fillNoise (int numSamples, double peak = 0.5);

    /** Sets the first numSamples samples of every input channel to one value. */
    void fillConstant (int numSamples, double value);

    /** Runs processBlock, or processBlockBypassed as a host does while it bypasses
        the plug-in, on the first numSamples samples. Allocates nothing itself. */
    void process (int numSamples, bool hostBypass = false);

    /** True when every sample the last block wrote to any channel is finite. */
    bool outputIsFinite() const;

    /** The largest magnitude the last block wrote to any channel (infinite when one is not finite). */
    double outputPeak() const;

    /** A parameter by its index in the processor's member order, 0 to 47. */
    juce::RangedAudioParameter& parameter (int index) const;

    /** A parameter by id. */
    juce::RangedAudioParameter& parameter (const juce::String& id) const;

    /** Sets a parameter to a normalised value, as automation does. */
    void setNormalised (const juce::String& id, float normalisedValue);

    /** Sets a parameter to a value in its own units. */
    void setValue (const juce::String& id, float value);

    /** Sets every parameter to the same normalised position (0: every minimum, 1: every maximum). */
    void setAllNormalised (float normalisedValue);

    /** Sets every parameter to its own random normalised value. */
    void randomiseAll (juce::Random& random);

    /** The processor itself. */
    ChannelAudioProcessor& getProcessor() { return *processor; }

private:
    template <typename Sample>
    void processBuffer (juce::AudioBuffer<Sample>& buffer, int numSamples, bool hostBypass);

    std::unique_ptr<ChannelAudioProcessor> processor;
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    juce::AudioBuffer<float> floatBuffer;
    juce::AudioBuffer<double> doubleBuffer;
    juce::MidiBuffer midi;
    std::vector<double> noiseTable;
    std::size_t noisePosition = 0;
    bool usingDoublePrecision = true;
    int lastBlockSize = 0;
};
