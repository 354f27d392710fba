/*
 * Tests what prepare sets up in the chain. It checks the reported latency by host rate, with
 * oversampling and 49 samples below 80 kHz and none from 80 kHz up, and that the host is told only
 * when the latency changes. It also checks that gains and mixers start at their parameter values,
 * that the equaliser runs at the prepared rate without a play configuration, and that parameters
 * set before prepare act at once. ChannelAudioProcessorInspector reads the internal state that the
 * processor does not expose.
 */
#include "helpers/AudioTestSignals.h"
#include "helpers/ChannelAudioProcessorInspector.h"
#include "dsp/SharedConstants.h"
#include "helpers/PreparedProcessor.h"

#include <gtest/gtest.h>

using namespace testsignals;

namespace
{
// A host rate, the latency expected there and whether the chain oversamples.
struct LatencyCase
{
    double sampleRate;
    int latency;
    bool oversampling;
};

void PrintTo (const LatencyCase& c, std::ostream* os) { *os << c.sampleRate << " Hz"; }

class LatencyByRate : public ::testing::TestWithParam<LatencyCase> {};

/** Counts the latency changes the processor tells its host about. */
struct LatencyListener : juce::AudioProcessorListener
{
    // Required by the listener interface; parameter changes are not counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Only notices that carry a latency change are counted.
        if (details.latencyChanged)
            ++latencyChanges;
    }
    int latencyChanges = 0;
};
} // namespace

TEST_P (LatencyByRate, ReportsTheOversamplersLatencyBelow80kHz)
{
    PreparedProcessor fixture;
    fixture.prepare (GetParam().sampleRate, 256);

    EXPECT_EQ (fixture.processor->getLatencySamples(), GetParam().latency);
    EXPECT_EQ (ChannelAudioProcessorInspector (*fixture.processor).isOversampling(), GetParam().oversampling);
}

// 79999 and 80000 Hz pin the exact rate at which oversampling switches off.
INSTANTIATE_TEST_SUITE_P (HostRates, LatencyByRate,
                          ::testing::Values (LatencyCase { 44100.0, 49, true },
                                             LatencyCase { 48000.0, 49, true },
                                             LatencyCase { 79999.0, 49, true },
                                             LatencyCase { 80000.0, 0, false },
                                             LatencyCase { 88200.0, 0, false },
                                             LatencyCase { 96000.0, 0, false },
                                             LatencyCase { 192000.0, 0, false }));

TEST (ChainPreparation, TellsTheHostOnlyWhenTheLatencyChanges)
{
    PreparedProcessor fixture;
    LatencyListener listener;
    fixture.processor->addListener (&listener);

    fixture.prepare (48000.0, 256);
    // A second prepare with the same rate and block size must not notify again.
    fixture.prepare (48000.0, 256);
    EXPECT_EQ (listener.latencyChanges, 1);

    // 96 kHz turns oversampling off, so the latency drops from 49 to 0 and the host is told once
    // more.
    fixture.prepare (96000.0, 256);
    EXPECT_EQ (listener.latencyChanges, 2);
    EXPECT_EQ (fixture.processor->getLatencySamples(), 0);

    // The listener is declared after the fixture and so is destroyed first; it must leave the
    // processor before then.
    fixture.processor->removeListener (&listener);
}

// Gains and mixers begin at their parameters: the first block neither fades in from
// silence nor crosses over from a fully wet effects loop.
TEST (ChainPreparation, FirstBlockStartsAtTheParameterValues)
{
    PreparedProcessor fixture;
    fixture.set ("filterAndDynByp", 1.0f); // dry path: the output is the input exactly
    fixture.set ("outputDB", -6.0f);
    fixture.set ("volumeLinear", 0.5f);
    fixture.set ("fxLoopSendDB", 6.0f);
    // A fully dry loop mix, so the return signal must not reach the main output.
    fixture.set ("fxLoopMix", 0.0f);
    fixture.prepare (96000.0, 256);

    const auto input = constant (256, 0.25);
    const auto returnSignal = constant (256, 0.75); // must not leak into the main output
    // Channels 0 and 1 are the main pair, 2 and 3 the loop return; output channel 2 carries the
    // send.
    const auto out = fixture.run ({ input, input, returnSignal, returnSignal });

    // 0.25 input times the 0.5 volume times a -6 dB output gain.
    const auto expectedMain = 0.25 * 0.5 * std::exp (-6.0 * quenfold::decibelsToLog);
    const auto expectedSend = 0.25 * std::exp (6.0 * quenfold::decibelsToLog);

    // Samples 0 and 1 must already sit at the full value, with no fade-in.
    for (size_t i : { size_t { 0 }, size_t { 1 }, size_t { 100 }, size_t { 255 } })
    {
        EXPECT_NEAR (out[0][i], expectedMain, 1e-12) << "sample " << i;
        EXPECT_NEAR (out[1][i], expectedMain, 1e-12) << "sample " << i;
        EXPECT_NEAR (out[2][i], expectedSend, 1e-12) << "sample " << i;
    }
}

// A caller that prepares without setting the play configuration leaves getSampleRate()
// at 0; the equaliser must still work at the prepared rate.
TEST (ChainPreparation, EqualiserWorksWithoutAPlayConfiguration)
{
    PreparedProcessor fixture;
    ASSERT_EQ (fixture.processor->getSampleRate(), 0.0);
    fixture.set ("dynMix", 0.0f);
    fixture.set ("eqFreq", 1000.0f);
    fixture.set ("eqPeakDB", 6.0f);
    fixture.prepare (48000.0, 512);

    const auto input = sine (1000.0, 48000.0, 9600);
    const auto out = fixture.runStereo (input, input);

    ASSERT_TRUE (allFinite (out[0]));
    EXPECT_NEAR (gainAtDB (input, out[0], 1000.0, 48000.0, 4800), 6.0, 0.05);
    // The equaliser's cache holds 96000, twice the 48 kHz host rate, because the chain oversamples
    // at this rate.
    EXPECT_FLOAT_EQ (ChannelAudioProcessorInspector (*fixture.processor).eqCache (0).sampleRate, 96000.0f);
}

TEST (ChainPreparation, ParameterChangedBeforePreparationActsWithoutRamp)
{
    PreparedProcessor fixture;
    fixture.set ("filterAndDynByp", 1.0f);
    fixture.set ("width", 0.0f);
    fixture.set ("polarity", 1.0f);
    fixture.prepare (96000.0, 64);

    // Left is 1 and right 0, so the mid value is 0.5 and inverted polarity gives -0.5 on both
    // sides.
    const auto out = fixture.runStereo (constant (64, 1.0), constant (64, 0.0));

    // Width 0 gives (L + R) / 2 and the polarity is already inverted on the first sample.
    EXPECT_DOUBLE_EQ (out[0][0], -0.5);
    EXPECT_DOUBLE_EQ (out[1][0], -0.5);
}
