#include "dsp/TiltDecomposition.h"
#include "helpers/AudioTestSignals.h"
#include "helpers/ChannelAudioProcessorInspector.h"
#include "helpers/PreparedProcessor.h"

#include <gtest/gtest.h>

using namespace testsignals;

namespace
{
constexpr double rate = 48000.0; // oversampled: the section runs at 96 kHz

/** Runs a tone through the whole road with the dynamics kept out of the way and returns
    the gain at the tone's frequency in dB, once the filters have settled. */
double toneGainDB (std::initializer_list<std::pair<const char*, float>> settings, double frequency, PreparedProcessor* keep = nullptr)
{
    PreparedProcessor local;
    auto& fixture = keep != nullptr ? *keep : local;
    fixture.set ("dynMix", 0.0f);
    for (const auto& [id, value] : settings)
        fixture.set (id, value);
    fixture.prepare (rate, 480);

    const auto input = sine (frequency, rate, 24000, 0.01);
    const auto out = fixture.runStereo (input, input);
    EXPECT_TRUE (allFinite (out[0]));
    return gainAtDB (input, out[0], frequency, rate, 12000);
}

struct FilterCase
{
    const char* frequencyId;
    const char* qId;
    float q;
    double expectedDB;
};

void PrintTo (const FilterCase& c, std::ostream* os) { *os << c.frequencyId << " q " << c.q; }

class FilterAtCutoff : public ::testing::TestWithParam<FilterCase> {};
} // namespace

// A second-order filter's gain at its cutoff is its Q: -3.1 dB at 0.7, +27 dB at 22.4.
TEST_P (FilterAtCutoff, GainEqualsQ)
{
    const auto& c = GetParam();
    EXPECT_NEAR (toneGainDB ({ { c.frequencyId, 1000.0f }, { c.qId, c.q } }, 1000.0), c.expectedDB, 0.05);
}

INSTANTIATE_TEST_SUITE_P (HighAndLowPass, FilterAtCutoff,
                          ::testing::Values (FilterCase { "hpFreq", "hpQ", 0.7f, -3.098 },
                                             FilterCase { "lpFreq", "lpQ", 0.7f, -3.098 },
                                             FilterCase { "hpFreq", "hpQ", 22.4f, 27.005 },
                                             FilterCase { "lpFreq", "lpQ", 22.4f, 27.005 }));

TEST (Filters, DefaultsAreTransparentInTheBand)
{
    for (double frequency : { 100.0, 1000.0, 3000.0 })
        EXPECT_NEAR (toneGainDB ({}, frequency), 0.0, 0.05) << frequency;

    // The 20 kHz low-pass at Q 0.7 already takes a little at 10 kHz.
    EXPECT_NEAR (toneGainDB ({}, 10000.0), -0.2, 0.1);
}

TEST (Filters, SlopesTwelveDecibelsPerOctave)
{
    EXPECT_NEAR (toneGainDB ({ { "lpFreq", 500.0f } }, 4000.0), -36.0, 0.6);
    EXPECT_NEAR (toneGainDB ({ { "hpFreq", 4000.0f } }, 500.0), -36.0, 0.6);
}

TEST (Equaliser, PeakGivesItsFullGainAtItsCentre)
{
    for (float gain : { -12.0f, 6.0f, 18.0f })
        EXPECT_NEAR (toneGainDB ({ { "eqFreq", 2000.0f }, { "eqQ", 1.0f }, { "eqPeakDB", gain } }, 2000.0), gain, 0.05) << gain;
}

// +6 dB of tilt at 1 kHz: a high shelf rising to +6 dB, with a -2 dB bell at 500 Hz.
// Measured against the flat road, so the default filters' edges do not count.
TEST (Equaliser, TiltIsAShelfWithACompensatingBell)
{
    auto tiltGainDB = [] (float tilt, double frequency, PreparedProcessor* keep = nullptr)
    {
        return toneGainDB ({ { "eqFreq", 1000.0f }, { "eqTiltDB", tilt }, { "eqPosition", 0.0f } }, frequency, keep)
               - toneGainDB ({}, frequency);
    };

    PreparedProcessor fixture;
    EXPECT_NEAR (tiltGainDB (6.0f, 15000.0, &fixture), 6.0, 0.3);

    // The measured response matches the shelf and the bell the road asked for.
    ChannelAudioProcessorInspector inspector (*fixture.processor);
    EXPECT_EQ (inspector.eqCache (1).type, EqFilterType::highShelf);
    EXPECT_FLOAT_EQ (inspector.eqCache (2).frequency, 500.0f);
    EXPECT_FLOAT_EQ (inspector.eqCache (2).gainDB, -1.9999979f);

    for (double frequency : { 250.0, 500.0, 1000.0, 2000.0 })
    {
        const auto expected = toDecibels (inspector.eqBandMagnitude (1, frequency) * inspector.eqBandMagnitude (2, frequency));
        EXPECT_NEAR (tiltGainDB (6.0f, frequency), expected, 0.05) << frequency;
    }

    // A negative tilt lifts the lows instead and leaves the highs.
    EXPECT_NEAR (tiltGainDB (-6.0f, 60.0), 6.0, 0.3);
    EXPECT_NEAR (tiltGainDB (-6.0f, 15000.0), 0.0, 0.3);
}

TEST (Equaliser, PositionDividesTheBoostAroundTheDynamics)
{
    struct Case { float position; float before; float after; };
    for (const auto& c : { Case { 0.0f, 8.0f, 0.0f }, Case { 0.25f, 6.0f, 2.0f }, Case { 1.0f, 0.0f, 8.0f } })
    {
        PreparedProcessor fixture;
        const auto gain = toneGainDB ({ { "eqFreq", 1000.0f }, { "eqQ", 1.0f }, { "eqPeakDB", 8.0f }, { "eqPosition", c.position } },
                                      1000.0, &fixture);
        EXPECT_NEAR (gain, 8.0, 0.05) << c.position;

        ChannelAudioProcessorInspector inspector (*fixture.processor);
        EXPECT_FLOAT_EQ (inspector.eqCache (0).gainDB, c.before) << c.position;
        EXPECT_FLOAT_EQ (inspector.eqCache (3).gainDB, c.after) << c.position;
    }
}

TEST (TiltDecomposition, SplitsAndFadesTheBell)
{
    struct Case { float frequency; float tilt; std::int32_t shelf; float shelfGain; float bellFrequency; float bellGain; };
    const Case cases[] = {
        { 1000.0f, 6.0f, EqFilterType::highShelf, 6.0f, 500.0f, -1.9999979f },
        { 1000.0f, -6.0f, EqFilterType::lowShelf, 6.0f, 2000.0f, -1.9999979f },
        { 60.0f, 6.0f, EqFilterType::highShelf, 6.0f, 30.0f, -0.99999893f },
        { 7500.0f, 6.0f, EqFilterType::highShelf, 6.0f, 3750.0f, -0.99999893f },
        { 40.0f, 6.0f, EqFilterType::highShelf, 6.0f, 20.0f, 0.0f },
        { 80.0f, 6.0f, EqFilterType::highShelf, 6.0f, 40.0f, -1.9999979f },
        { 5000.0f, 6.0f, EqFilterType::highShelf, 6.0f, 2500.0f, -1.9999979f },
        { 10000.0f, -6.0f, EqFilterType::lowShelf, 6.0f, 20000.0f, 0.0f },
        { 1000.0f, 0.0f, EqFilterType::highShelf, 0.0f, 500.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto split = TiltDecomposition::split (c.frequency, c.tilt);
        EXPECT_EQ (split.shelfType, c.shelf) << c.frequency << " Hz, " << c.tilt << " dB";
        EXPECT_FLOAT_EQ (split.shelfGainDB, c.shelfGain) << c.frequency << " Hz, " << c.tilt << " dB";
        EXPECT_FLOAT_EQ (split.bellFrequency, c.bellFrequency) << c.frequency << " Hz, " << c.tilt << " dB";
        EXPECT_FLOAT_EQ (split.bellGainDB, c.bellGain) << c.frequency << " Hz, " << c.tilt << " dB";
    }
}
