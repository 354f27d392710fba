/*
 * Checks how DynamicsBand hands its ratio and three thresholds to its four units, and that unit 3
 * stays at unity gain while negMix is 0.
 */
#include "dsp/DynamicsBand.h"

#include <gtest/gtest.h>

TEST (DynamicsBand, FanOutGivesEachUnitItsRole)
{
    DynamicsBand band;
    band.setRatio (3.0);
    band.setThresholds (-60.0, -18.0, -12.6);

    const struct
    {
        // With ratio 3 and thresholds -60, -18 and -12.6, unit 0 gets twice the ratio, so its
        // slope is 1 - 1/6. Units 2 and 3 get ratio -1 and slope 2, and thresholdThird is each
        // threshold divided by 3.
        double ratio, slope, threshold, thresholdThird;
    } expected[] = {
        { 6.0, 1.0 - 1.0 / 6.0, -60.0, -20.0 },
        { 3.0, 1.0 - 1.0 / 3.0, -18.0, -6.0 },
        { -1.0, 2.0, -12.6, -4.2 },
        { -1.0, 2.0, -18.0, -6.0 },
    };

    for (size_t i = 0; i < 4; ++i)
    {
        const auto& unit = band.units[i];
        EXPECT_EQ (unit.getRatio(), expected[i].ratio) << "unit " << i;
        EXPECT_DOUBLE_EQ (unit.getSlope(), expected[i].slope) << "unit " << i;
        EXPECT_EQ (unit.getThreshold(), expected[i].threshold) << "unit " << i;
        EXPECT_DOUBLE_EQ (unit.getThresholdThird(), expected[i].thresholdThird) << "unit " << i;
    }
}

TEST (DynamicsBand, ParallelNegatorRestsWhileMixedOut)
{
    DynamicsBand band;
    band.prepare ({ 48000.0, 512, 1 });
    band.setThresholds (-100.0, -20.0, -10.0);
    band.negMix = 0.0;

    for (int i = 0; i < 4800; ++i)
        band.processSample (0, 0.5, 0.5);

    // A tenth of a second of 0.5 against a -20 dB threshold pulls unit 1 clearly below unity, so
    // unit 3 staying at exactly 1.0 is not because the signal was too quiet.
    EXPECT_LT (band.units[1].getGain (0), 0.9);
    EXPECT_EQ (band.units[3].getGain (0), 1.0);
}
