#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A small VST 3 host around the built quenfold.vst3.

    It loads the bundle through juce::AudioPluginFormatManager and
    juce::VST3PluginFormat exactly as a host application does (scan the file,
    create an instance from the description, prepare it), so what the tests see
    is what a host sees through the plug-in's VST 3 interfaces: the wrapper's
    bypass parameter, the bus arrangements, the edit controller's texts and the
    state the component saves.

    Every helper runs on the message thread (the test thread). Preparing
    pumps the message queue for a moment, so that what the plug-in announces
    asynchronously (its latency) has reached the host when it returns. Processing
    helpers take buffers with one channel per channel of the wider direction,
    in the order of the plug-in's buses: "Input" then "Return" on the way in,
    "Output" then "Send" on the way out; channelIndex() finds a bus channel.
*/
class PluginHost
{
public:
    /** The bundle the build produced, or the one the environment variable
        QUENFOLD_VST3_BUNDLE names.
    */
    static juce::File bundle();

    /** Scans the bundle and returns the one plug-in description it holds.
        Returns an empty description (and records a test failure) when the
        bundle does not load or holds other than exactly one plug-in.
    */
    static juce::PluginDescription describe();

    /** Creates an instance and prepares it at the given rate and maximum block
        size, processing 64-bit samples when doublePrecision is set.
        Records a test failure when the plug-in cannot be created; isLoaded()
        then answers false and no other member may be used.
    */
    explicit PluginHost (double sampleRate = 48000.0, int maximumBlockSize = 512, bool doublePrecision = false);

    /** Releases the instance's resources, then the instance. */
    ~PluginHost();

    //==============================================================================
    /** True when the instance was created and prepared. */
    bool isLoaded() const noexcept { return plugin != nullptr; }

    /** The hosted instance (JUCE's VST 3 client of the bundle). */
    juce::AudioPluginInstance& instance() const;

    /** The description the instance was created from. */
    const juce::PluginDescription& description() const noexcept { return pluginDescription; }

    double getSampleRate() const noexcept { return sampleRate; }
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

    //==============================================================================
    /** Offers a bus layout as a host does between sessions: releases the
        instance, asks it to take the layout and prepares it again.
        Returns whether the plug-in accepted the layout.
    */
    bool applyLayout (const juce::AudioProcessor::BusesLayout& layout);

    /** Index in a process buffer of a channel of one bus. */
    int channelIndex (bool isInput, int busIndex, int channel) const;

    /** A zeroed buffer with room for every bus channel of both directions. */
    juce::AudioBuffer<float> makeFloatBuffer (int numSamples) const;
    juce::AudioBuffer<double> makeDoubleBuffer (int numSamples) const;

    /** Runs the buffer through the plug-in in place, in blocks of at most the
        maximum block size; with hostBypassed, as a host does while the user
        bypasses the plug-in (processBlockBypassed). The precision must match
        the one the host was made with.
    */
    void process (juce::AudioBuffer<float>& buffer, bool hostBypassed = false);
    void process (juce::AudioBuffer<double>& buffer, bool hostBypassed = false);

    //==============================================================================
    /** The state the host would store with its document. */
    juce::MemoryBlock getState() const;

    /** Hands the plug-in a state the host had stored. */
    void setState (const juce::MemoryBlock& state);

    //==============================================================================
    /** Number of parameters the host sees (the wrapper's bypass included). */
    int getNumParameters() const;

    /** The host's view of the parameter at an index. */
    juce::AudioProcessorParameter& parameter (int index) const;

    /** Index of the parameter with this display name, or -1. */
    int findParameter (const juce::String& name) const;

    /** The host's view of the parameter with this display name; throws
        std::invalid_argument when there is none.
    */
    juce::AudioProcessorParameter& parameterNamed (const juce::String& name) const;

    /** The parameter's text for its current value, as the plug-in prints it. */
    juce::String parameterText (int index) const;

    /** The parameter's text for a normalised value, as the plug-in prints it. */
    juce::String parameterText (int index, float normalisedValue) const;

    /** Sets a parameter as host automation does; the plug-in receives it with
        the next processed block.
    */
    void setParameter (int index, float normalisedValue);

private:
    /** Prepares the instance and lets it deliver what it posts on the way,
        such as the restart that announces its latency.
    */
    void prepare();

    template <typename SampleType>
    void processInBlocks (juce::AudioBuffer<SampleType>& buffer, bool hostBypassed);

    juce::AudioPluginFormatManager formatManager;
    juce::PluginDescription pluginDescription;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    double sampleRate;
    int maximumBlockSize;
    bool usesDoublePrecision;

    JUCE_DECLARE_NON_COPYABLE (PluginHost)
};
