/*
 * Checks the plug-in while the host bypasses it: the main output must be the input delayed by the
 * reported latency, the send outputs must stay silent, and a mono input must reach both channels.
 * The delay keeps running while the plug-in processes, so switching to bypass partway through
 * continues the signal with no gap.
 */
#include "helpers/AudioTestSignals.h"
#include "helpers/PreparedProcessor.h"

#include <gtest/gtest.h>

using namespace testsignals;

// While the host bypasses the plug-in, the output must be as late as the processed one,
// or the host's delay compensation would shift the track.
TEST (HostBypass, OutputIsTheInputDelayedByTheReportedLatency)
{
    for (bool singlePrecision : { false, true })
    {
        for (double rate : { 48000.0, 96000.0 })
        {
            PreparedProcessor fixture;
            fixture.prepare (rate, 128);
            const auto latency = fixture.processor->getLatencySamples();

            const auto left = noise (1000, 0.5, 1);
            const auto right = noise (1000, 0.5, 2);
            const auto out = fixture.runBypassed ({ left, right, noise (1000, 0.5, 3), noise (1000, 0.5, 4) }, 100, singlePrecision);

            // Single precision converts the signal to float and back, so its output may miss the
            // input by rounding; double must match exactly.
            const auto tolerance = singlePrecision ? 1e-7 : 0.0;
            EXPECT_LE (maxDifferenceDelayed (left, out[0], latency), tolerance) << rate;
            EXPECT_LE (maxDifferenceDelayed (right, out[1], latency), tolerance) << rate;
            EXPECT_EQ (peak (out[2]), 0.0) << "send must be silent";
            EXPECT_EQ (peak (out[3]), 0.0) << "send must be silent";
        }
    }
}

TEST (HostBypass, MonoInputReachesBothChannels)
{
    // A mono main input with the send and the return both enabled, so buffer channel 1 holds the
    // return and not a second main channel.
    PreparedProcessor fixture ({ PreparedProcessor::MainInput::mono, true, true });
    fixture.prepare (44100.0, 128);

    const auto main = noise (600, 0.5, 5);
    const auto out = fixture.runBypassed ({ main, noise (600, 0.5, 6), noise (600, 0.5, 7) });

    EXPECT_EQ (maxDifferenceDelayed (main, out[0], 49), 0.0);
    EXPECT_EQ (maxDifferenceDelayed (main, out[1], 49), 0.0);
    EXPECT_EQ (peak (out[2]), 0.0);
}

// Switching the host bypass on continues the signal: the delay has been listening.
TEST (HostBypass, SwitchingOnContinuesWithoutAGap)
{
    PreparedProcessor fixture;
    // Bypassing the filters and dynamics leaves the processed path a pure delay, so it can be
    // joined to the bypassed output.
    fixture.set ("filterAndDynByp", 1.0f);
    fixture.prepare (48000.0, 256);

    const auto input = noise (1024, 0.5, 8);
    const Signal first (input.begin(), input.begin() + 512);
    const Signal second (input.begin() + 512, input.end());
    auto processed = fixture.runStereo (first, first);
    auto bypassed = fixture.runBypassed ({ second, second });

    Signal output (processed[0]);
    output.insert (output.end(), bypassed[0].begin(), bypassed[0].end());
    // The first 512 samples are processed and the next 512 bypassed; joined, they must match the
    // input delayed by 49 with no step at the switch.
    EXPECT_EQ (maxDifferenceDelayed (input, output, 49), 0.0);
}
