#include "helpers/AudioTestSignals.h"
#include "helpers/ChannelAudioProcessorInspector.h"
#include "helpers/PreparedProcessor.h"

#include <gtest/gtest.h>

using namespace testsignals;

// At 96 kHz the section runs at the host rate. With the default settings a 1 kHz sine
// splits between the middle band (below the 1.4 kHz crossover, about -2 dB of it) and
// the top band. At -30 dBFS it stays under every threshold; at 0 dBFS the middle band's
// main stage sits on its 2:1 slope above a threshold that sag eases from -18 towards
// -12 dB (about -6 dB of gain), and the negators take the rest.
TEST (DynamicsFeed, DefaultsLeaveQuietSinesAloneAndCompressLoudOnes)
{
    const struct
    {
        double levelDB, expectedGainDB, tolerance;
    } cases[] = {
        { -30.0, 0.0, 0.01 },
        { 0.0, -14.07, 0.05 },
    };

    for (const auto& c : cases)
    {
        PreparedProcessor fixture;
        fixture.prepare (96000.0, 512);

        const int numSamples = 96000;
        const auto input = sine (1000.0, 96000.0, numSamples, std::pow (10.0, c.levelDB / 20.0));
        const auto output = fixture.runStereo (input, input);

        for (size_t channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (gainAtDB (input, output[channel], 1000.0, 96000.0, numSamples * 3 / 4), c.expectedGainDB, c.tolerance)
                << c.levelDB << " dBFS, channel " << channel;
    }
}

TEST (DynamicsFeed, ThresholdChangeRampsAllThreeThresholdsTogether)
{
    PreparedProcessor fixture;
    fixture.set ("dynLowerThreshold", 0.5f);
    fixture.prepare (96000.0, 480);
    ChannelAudioProcessorInspector inspector (*fixture.processor);

    // From -18 dB: negator threshold (1 - 0.6 / 2) x -18 = -12.6, lower threshold -49.
    struct Ramp
    {
        float (ChannelAudioProcessorInspector::*value)() const;
        size_t unit;
        float start, target;
    };
    const Ramp ramps[] = {
        { &ChannelAudioProcessorInspector::thresholdRamp, 1, -18.0f, -30.0f },
        { &ChannelAudioProcessorInspector::negatorThresholdRamp, 2, -12.6f, -21.0f },
        { &ChannelAudioProcessorInspector::lowerThresholdRamp, 0, -49.0f, -55.0f },
    };

    fixture.set ("dynThreshold", -30.0f);
    const auto block = sine (1000.0, 96000.0, 480, 0.01);

    // 20 blocks of 480 samples make the 0.1 s ramp.
    for (int blockIndex = 1; blockIndex <= 21; ++blockIndex)
    {
        fixture.runStereo (block, block);
        const auto expectedFraction = std::min (1.0, blockIndex / 20.0);

        for (const auto& ramp : ramps)
        {
            const auto value = (inspector.*ramp.value)();
            EXPECT_NEAR ((value - ramp.start) / (ramp.target - ramp.start), expectedFraction, 1.0e-4) << "block " << blockIndex;
            EXPECT_EQ (inspector.dynamicsEngine().bands[1].units[ramp.unit].getThreshold(), static_cast<double> (value))
                << "block " << blockIndex;
        }
    }

    EXPECT_EQ (inspector.thresholdRamp(), -30.0f);
}

// A 16 kHz host runs the section at 32 kHz. Moving the crossovers to 10 kHz and off (20000)
// sweeps the upper one through 16 to 20 kHz while it is still on, past half the rate.
TEST (DynamicsFeed, CrossoverSweepAboveHalfTheRateStaysFinite)
{
    PreparedProcessor fixture;
    fixture.prepare (16000.0, 256);
    fixture.set ("dynCrossover1", 10000.0f);
    fixture.set ("dynCrossover2", 20000.0f);

    const int numSamples = 16000 * 3;
    const auto input = noise (numSamples, 0.5);
    const auto output = fixture.runStereo (input, input);

    EXPECT_TRUE (allFinite (output[0]));
    EXPECT_TRUE (allFinite (output[1]));
    EXPECT_GT (peak (output[0], numSamples - 1600), 0.01);
    EXPECT_EQ (ChannelAudioProcessorInspector (*fixture.processor).dynamicsEngine().getNumBands(), 2);
}
