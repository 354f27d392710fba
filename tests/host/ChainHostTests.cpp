#include "helpers/AudioTestSignals.h"
#include "helpers/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <filesystem>
#include <memory>

using namespace testsignals;

namespace
{
/** Loads the built bundle as a VST 3 host does, prepared at a rate and block size. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    // The bundle path is given through its binary's folder: resolve the "..".
    const auto bundle = juce::File (std::filesystem::weakly_canonical (QUENFOLD_VST3_BUNDLE).string());
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << bundle.getFullPathName();
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << error;

    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        deliverPendingMessages(); // the plug-in announces its latency through an asynchronous restart
    }

    return instance;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

/** Runs stereo noise through the instance in blocks; returns the main output's left channel. */
Signal render (juce::AudioPluginInstance& instance, const Signal& input, int blockSize, bool hostBypass = false)
{
    const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    Signal output (input.size());

    for (size_t start = 0; start < input.size(); start += static_cast<size_t> (blockSize))
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
        {
            buffer.setSample (0, i, static_cast<float> (input[start + static_cast<size_t> (i)]));
            buffer.setSample (1, i, static_cast<float> (input[start + static_cast<size_t> (i)]));
        }

        if (hostBypass)
            instance.processBlockBypassed (buffer, midi);
        else
            instance.processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
            output[start + static_cast<size_t> (i)] = static_cast<double> (buffer.getSample (0, i));
    }

    return output;
}

Signal floatNoise (int numSamples, unsigned seed)
{
    auto signal = noise (numSamples, 0.5, seed);
    for (auto& sample : signal)
        sample = static_cast<double> (static_cast<float> (sample)); // exact in both precisions
    return signal;
}
} // namespace

TEST (ChainInHost, HostSeesTheLatency)
{
    for (auto [rate, latency] : { std::pair { 44100.0, 49 }, std::pair { 48000.0, 49 }, std::pair { 96000.0, 0 } })
    {
        auto instance = loadPlugin (rate, 256);
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getLatencySamples(), latency) << rate;
    }
}

// Both the section's own bypass and the host's bypass deliver the input exactly as late
// as the reported latency, so the host's delay compensation lines the track up.
TEST (ChainInHost, BypassedOutputArrivesWithTheReportedLatency)
{
    for (bool hostBypass : { false, true })
    {
        auto instance = loadPlugin (48000.0, 256);
        ASSERT_NE (instance, nullptr);

        if (! hostBypass)
        {
            auto* sectionBypass = parameterNamed (*instance, "eq + dyn");
            ASSERT_NE (sectionBypass, nullptr);
            sectionBypass->setValueNotifyingHost (1.0f);
        }

        const auto input = floatNoise (8192, 1);
        const auto output = render (*instance, input, 256, hostBypass);

        // The section's bypass crossfades over 0.05 s (2400 samples); the host's switch is at once.
        EXPECT_EQ (maxDifferenceDelayed (input, output, 49, hostBypass ? 0 : 2560), 0.0) << "host bypass " << hostBypass;
    }
}

// A setting saved in one instance and loaded into another gives the same sound.
TEST (ChainInHost, RestoredStateGivesTheSameOutput)
{
    auto first = loadPlugin (48000.0, 256);
    auto second = loadPlugin (48000.0, 256);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    for (auto [name, normalised] : { std::pair { "lp", 0.6f }, std::pair { "eq peak", 0.8f }, std::pair { "width", 0.3f },
                                     std::pair { "pan", 0.7f }, std::pair { "mix", 0.0f }, std::pair { "output", 0.4f } })
    {
        auto* parameter = parameterNamed (*first, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (normalised);
    }

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    first->prepareToPlay (48000.0, 256); // both start from the same point
    second->prepareToPlay (48000.0, 256);

    const auto input = floatNoise (8192, 2);
    const auto a = render (*first, input, 256);
    const auto b = render (*second, input, 256);

    ASSERT_TRUE (allFinite (a));
    EXPECT_GT (maxDifferenceDelayed (input, a, 49, 1024), 0.05); // the settings do change the sound
    EXPECT_EQ (a, b);
}
