/*
 * Hosts the built VST3 bundle the way a host would and drives it for the tests. The constructor
 * scans the bundle through describe, creates one instance, switches it to 64-bit if asked and
 * prepares it; a failure at any step records a test failure and leaves the instance unset. process
 * cuts a caller's buffer into blocks no longer than the prepared block size and passes each one to
 * processBlock or processBlockBypassed, accepting only the precision chosen at construction.
 * Parameters are reached by index or by the exact name a host shows, and state goes through the
 * instance's get and set state calls.
 */
#include "host/PluginHost.h"

#include "helpers/MessagePump.h"

#include <gtest/gtest.h>

#include <stdexcept>

juce::File PluginHost::bundle()
{
    // QUENFOLD_VST3_BUNDLE in the environment points the tests at another copy,
    // for example the one scripts/build installed.
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("QUENFOLD_VST3_BUNDLE", QUENFOLD_VST3_BUNDLE);
    return juce::File::getCurrentWorkingDirectory().getChildFile (chosen);
}

juce::PluginDescription PluginHost::describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());

    // Zero or several descriptions both count as a failure; the empty description returned has no
    // fileOrIdentifier, which the constructor checks next.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << bundle().getFullPathName() << ", found " << found.size();
        return {};
    }

    return *found.getFirst();
}

PluginHost::PluginHost (double rate, int blockSize, bool doublePrecision)
    : sampleRate (rate), maximumBlockSize (blockSize), usesDoublePrecision (doublePrecision)
{
    // The format manager takes ownership of the format object.
    formatManager.addFormat (new juce::VST3PluginFormat());
    pluginDescription = describe();

    if (pluginDescription.fileOrIdentifier.isEmpty())
        return;

    juce::String error;
    plugin = formatManager.createPluginInstance (pluginDescription, sampleRate, maximumBlockSize, error);

    if (plugin == nullptr)
    {
        ADD_FAILURE() << "cannot create the plug-in: " << error;
        return;
    }

    if (doublePrecision)
    {
        // An instance that refuses 64-bit is dropped, so the host reports it is not loaded instead
        // of quietly running in 32-bit.
        if (! plugin->supportsDoublePrecisionProcessing())
        {
            ADD_FAILURE() << "the plug-in refuses 64-bit processing";
            plugin.reset();
            return;
        }

        plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    }

    prepare();
}

void PluginHost::prepare()
{
    plugin->prepareToPlay (sampleRate, maximumBlockSize);
    // Messages the instance posts while preparing are delivered here on the test thread, before
    // any test reads from it.
    deliverPendingMessages();
}

PluginHost::~PluginHost()
{
    // Resources are released only when an instance was created; the instance itself is destroyed
    // along with the host.
    if (plugin != nullptr)
        plugin->releaseResources();
}

juce::AudioPluginInstance& PluginHost::instance() const
{
    jassert (plugin != nullptr);
    return *plugin;
}

bool PluginHost::applyLayout (const juce::AudioProcessor::BusesLayout& layout)
{
    // The instance is released before the layout change and prepared again afterwards whatever the
    // answer, so it can process either way.
    plugin->releaseResources();
    const auto accepted = plugin->setBusesLayout (layout);
    prepare();
    return accepted;
}

int PluginHost::channelIndex (bool isInput, int busIndex, int channel) const
{
    return plugin->getChannelIndexInProcessBlockBuffer (isInput, busIndex, channel);
}

juce::AudioBuffer<float> PluginHost::makeFloatBuffer (int numSamples) const
{
    // One buffer carries both inputs and outputs, so it takes the larger channel count; it is
    // cleared so that unused channels hold silence.
    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), numSamples);
    buffer.clear();
    return buffer;
}

juce::AudioBuffer<double> PluginHost::makeDoubleBuffer (int numSamples) const
{
    juce::AudioBuffer<double> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), numSamples);
    buffer.clear();
    return buffer;
}

template <typename SampleType>
void PluginHost::processInBlocks (juce::AudioBuffer<SampleType>& buffer, bool hostBypassed)
{
    juce::MidiBuffer midi;

    // For 200 samples at a block size of 64, blocks start at 0, 64, 128 and 192, with lengths 64,
    // 64, 64 and 8.
    for (int start = 0; start < buffer.getNumSamples(); start += maximumBlockSize)
    {
        const auto length = juce::jmin (maximumBlockSize, buffer.getNumSamples() - start);
        // The block refers to the caller's memory at an offset rather than copying it, so the
        // output lands in the caller's buffer.
        juce::AudioBuffer<SampleType> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        if (hostBypassed)
            plugin->processBlockBypassed (block, midi);
        else
            plugin->processBlock (block, midi);
        // Cleared so that each block starts with no MIDI events.
        midi.clear();
    }
}

void PluginHost::process (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    // A mismatched precision leaves the buffer untouched and only records a failure.
    if (usesDoublePrecision)
    {
        ADD_FAILURE() << "a 32-bit block handed to a host made for 64-bit processing";
        return;
    }

    processInBlocks (buffer, hostBypassed);
}

void PluginHost::process (juce::AudioBuffer<double>& buffer, bool hostBypassed)
{
    if (! usesDoublePrecision)
    {
        ADD_FAILURE() << "a 64-bit block handed to a host made for 32-bit processing";
        return;
    }

    processInBlocks (buffer, hostBypassed);
}

juce::MemoryBlock PluginHost::getState() const
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

void PluginHost::setState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

int PluginHost::getNumParameters() const
{
    return plugin->getParameters().size();
}

juce::AudioProcessorParameter& PluginHost::parameter (int index) const
{
    // Array's index operator gives null for an index out of range; only the assertion catches
    // that, and only in debug builds.
    auto* p = plugin->getParameters()[index];
    jassert (p != nullptr);
    return *p;
}

int PluginHost::findParameter (const juce::String& name) const
{
    const auto& parameters = plugin->getParameters();
    // The first parameter whose shown name matches exactly wins; -1 means no match.
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getName (1024) == name)
            return i;
    return -1;
}

juce::AudioProcessorParameter& PluginHost::parameterNamed (const juce::String& name) const
{
    const auto index = findParameter (name);
    // Throwing lets the test framework report a missing name as a failure instead of handing back
    // a reference to nothing.
    if (index < 0)
        throw std::invalid_argument (("no parameter named " + name).toStdString());
    return parameter (index);
}

juce::String PluginHost::parameterText (int index) const
{
    return parameter (index).getCurrentValueAsText();
}

juce::String PluginHost::parameterText (int index, float normalisedValue) const
{
    return parameter (index).getText (normalisedValue, 1024);
}

void PluginHost::setParameter (int index, float normalisedValue)
{
    auto& p = parameter (index);
    // The change is wrapped in a gesture, as a host's automation write would be.
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalisedValue);
    p.endChangeGesture();
}
