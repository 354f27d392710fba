#include "helpers/AudioTestSignals.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

using namespace testsignals;

namespace
{
/** Runs stereo noise through the hosted plug-in; returns the main output's left channel. */
Signal render (PluginHost& host, const Signal& input, bool hostBypass = false)
{
    auto buffer = host.makeFloatBuffer (static_cast<int> (input.size()));

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample (host.channelIndex (true, 0, channel), i, static_cast<float> (input[static_cast<size_t> (i)]));

    host.process (buffer, hostBypass);

    Signal output (input.size());
    const auto left = host.channelIndex (false, 0, 0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        output[static_cast<size_t> (i)] = static_cast<double> (buffer.getSample (left, i));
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
        PluginHost host (rate, 256);
        ASSERT_TRUE (host.isLoaded());
        EXPECT_EQ (host.instance().getLatencySamples(), latency) << rate;
    }
}

// Both the section's own bypass and the host's bypass deliver the input exactly as late
// as the reported latency, so the host's delay compensation lines the track up.
TEST (ChainInHost, BypassedOutputArrivesWithTheReportedLatency)
{
    for (bool hostBypass : { false, true })
    {
        PluginHost host (48000.0, 256);
        ASSERT_TRUE (host.isLoaded());

        if (! hostBypass)
        {
            host.parameterNamed ("eq + dyn").setValueNotifyingHost (1.0f);
        }

        const auto input = floatNoise (8192, 1);
        const auto output = render (host, input, hostBypass);

        // The section's bypass crossfades over 0.05 s (2400 samples); the host's switch is at once.
        EXPECT_EQ (maxDifferenceDelayed (input, output, 49, hostBypass ? 0 : 2560), 0.0) << "host bypass " << hostBypass;
    }
}

// A setting saved in one instance and loaded into another gives the same sound.
TEST (ChainInHost, RestoredStateGivesTheSameOutput)
{
    PluginHost first (48000.0, 256);
    PluginHost second (48000.0, 256);
    ASSERT_TRUE (first.isLoaded());
    ASSERT_TRUE (second.isLoaded());

    for (auto [name, normalised] : { std::pair { "lp", 0.6f }, std::pair { "eq peak", 0.8f }, std::pair { "width", 0.3f },
                                     std::pair { "pan", 0.7f }, std::pair { "mix", 0.0f }, std::pair { "output", 0.4f } })
    {
        first.parameterNamed (name).setValueNotifyingHost (normalised);
    }

    second.setState (first.getState());

    const auto input = floatNoise (8192, 2);
    const auto a = render (first, input);
    const auto b = render (second, input);

    ASSERT_TRUE (allFinite (a));
    EXPECT_GT (maxDifferenceDelayed (input, a, 49, 1024), 0.05); // the settings do change the sound
    EXPECT_EQ (a, b);
}
