// A channel strip sits in a session for hours, fed by whatever the track holds:
// broken samples from another plug-in, DC, absurd levels, every sample rate and
// block size a host can choose, and automation of everything at once. These
// tests hold processBlock to finite output through all of it.
//
// The signals are shorter than a real session: an unstable filter or a runaway
// envelope diverges within milliseconds, so half a second of noise per rate and
// block size (a quarter second at blocks of 1 and 7 samples, which is still
// thousands of blocks) shows the fault as surely as ten seconds would.

#include "dsp/SharedConstants.h"
#include "helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** Parameter settings the tests start from. */
enum class Settings
{
    defaults,
    allMinimum,  // every parameter at the bottom of its range
    allMaximum,  // every parameter at the top: most gain, highest Q, filters at 20 kHz
    alternating  // minimum and maximum by turns, so opposite extremes meet
};

const char* nameOf (Settings settings)
{
    static const char* const names[] = { "defaults", "allMinimum", "allMaximum", "alternating" };
    return names[static_cast<int> (settings)];
}

void apply (ProcessorHarness& harness, Settings settings)
{
    switch (settings)
    {
        case Settings::defaults: break;
        case Settings::allMinimum: harness.setAllNormalised (0.0f); break;
        case Settings::allMaximum: harness.setAllNormalised (1.0f); break;
        case Settings::alternating:
            for (int index = 0; index < ProcessorHarness::numParameters; ++index)
                harness.parameter (index).setValueNotifyingHost (static_cast<float> (index % 2));
            break;
    }
}

/** Processes the given number of samples in blocks, filling each with noise;
    returns the index of the first block whose output is not finite, or -1. */
int firstNonFiniteBlock (ProcessorHarness& harness, int totalSamples, int blockSize)
{
    int block = 0;
    for (int done = 0; done < totalSamples; done += blockSize, ++block)
    {
        const int numSamples = juce::jmin (blockSize, totalSamples - done);
        harness.fillNoise (numSamples);
        harness.process (numSamples);
        if (! harness.outputIsFinite())
            return block;
    }
    return -1;
}

//==============================================================================
struct HostileInput
{
    const char* name;
    double value;
};

const HostileInput hostileInputs[] = {
    { "NaN", std::numeric_limits<double>::quiet_NaN() },
    { "plusInfinity", std::numeric_limits<double>::infinity() },
    { "minusInfinity", -std::numeric_limits<double>::infinity() },
    { "huge", 1.0e30 },
    { "hugeNegative", -1.0e30 },
    { "dc", 0.5 },
    { "denormal", 1.0e-310 },
};

using HostileCase = std::tuple<HostileInput, bool, Settings>;

class HostileInputRecovery : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P (HostileInputRecovery, NeverCrashesAndIsFiniteAgainAfterReset)
{
    const auto& [input, doublePrecision, settings] = GetParam();
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    ProcessorHarness harness;
    harness.prepare (rate, blockSize, doublePrecision);
    apply (harness, settings);

    ASSERT_EQ (firstNonFiniteBlock (harness, 4800, blockSize), -1) << "noise before the hostile input";

    // A quarter of a second of the hostile value on every input, "Return" included.
    bool finiteWhileHostile = true;
    for (int done = 0; done < 12000; done += blockSize)
    {
        harness.fillConstant (blockSize, input.value);
        harness.process (blockSize);
        finiteWhileHostile = finiteWhileHostile && harness.outputIsFinite();
    }

    if (std::isfinite (input.value) && std::abs (input.value) < 1.0)
        EXPECT_TRUE (finiteWhileHostile) << "a finite, ordinary input gave non-finite output";

    // Back to ordinary noise; then the host's reset must clear whatever is left.
    firstNonFiniteBlock (harness, 24000, blockSize);
    harness.getProcessor().reset();
    EXPECT_EQ (firstNonFiniteBlock (harness, 4800, blockSize), -1) << "non-finite output after reset()";
}

INSTANTIATE_TEST_SUITE_P (EveryKindOfBrokenSample,
                          HostileInputRecovery,
                          ::testing::Combine (::testing::ValuesIn (hostileInputs),
                                              ::testing::Bool(),
                                              ::testing::Values (Settings::defaults, Settings::allMinimum, Settings::allMaximum)),
                          [] (const auto& info)
                          {
                              return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) ? "_double_" : "_float_")
                                     + nameOf (std::get<2> (info.param));
                          });

//==============================================================================
using SweepCase = std::tuple<double, int, Settings>;

class RateAndBlockSizeSweep : public ::testing::TestWithParam<SweepCase>
{
};

TEST_P (RateAndBlockSizeSweep, NoiseGivesFiniteOutput)
{
    const auto& [rate, blockSize, settings] = GetParam();
    const double seconds = blockSize < 64 ? 0.25 : 0.5;

    ProcessorHarness harness;
    harness.prepare (rate, blockSize, true);
    apply (harness, settings);

    EXPECT_EQ (firstNonFiniteBlock (harness, static_cast<int> (rate * seconds), blockSize), -1);
}

INSTANTIATE_TEST_SUITE_P (EveryRateAndBlockSize,
                          RateAndBlockSizeSweep,
                          ::testing::Combine (::testing::Values (8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0,
                                                                 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0),
                                              ::testing::Values (1, 7, 64, 512, 4096),
                                              ::testing::Values (Settings::defaults, Settings::allMinimum, Settings::allMaximum, Settings::alternating)),
                          [] (const auto& info)
                          {
                              return std::to_string (static_cast<int> (std::get<0> (info.param))) + "Hz_block"
                                     + std::to_string (std::get<1> (info.param)) + "_" + nameOf (std::get<2> (info.param));
                          });

//==============================================================================
/** The loudest output the parameters can ask for, in dB over the input's peak:
    every boost of the chain stacked at one frequency (return level, the pan law
    at a hard pan, both filters' resonance, the equaliser's peak and tilt, drive,
    makeup and output gain), plus 20 dB for the dynamics' upward stage and for
    overshoot while settings jump. A working chain stays far below it under any
    automation (the run below peaks near +106 dB); a stage that runs away does not. */
double loudestOutputDB (const ProcessorHarness& harness)
{
    auto top = [&harness] (const char* id) { return static_cast<double> (harness.parameter (id).getNormalisableRange().end); };
    const double resonanceDB = 20.0 * std::log10 (top ("hpQ")) + 20.0 * std::log10 (top ("lpQ"));
    const double panLawDB = 20.0 * std::log10 (static_cast<double> (quenfold::panLawNormaliser));
    return top ("fxLoopReturnDB") + panLawDB + resonanceDB + top ("eqPeakDB") + top ("eqTiltDB") + top ("dynDriveDB")
           + top ("dynMakeupDB") + top ("outputDB") + 20.0;
}

const char* nameOf (ProcessorHarness::Layout layout)
{
    static const char* const names[] = { "stereoWithLoop", "monoInputWithLoop", "stereoWithoutLoop" };
    return names[static_cast<int> (layout)];
}

struct AutomationCase
{
    ProcessorHarness::Layout layout;
    bool doublePrecision;
    int seconds;
};

class RandomAutomation : public ::testing::TestWithParam<AutomationCase>
{
};
TEST_P (RandomAutomation, StaysFiniteAndBounded)
{
    const auto& [layout, doublePrecision, seconds] = GetParam();
    constexpr double rate = 48000.0;
    constexpr int maximumBlockSize = 1024;
    const int totalSamples = seconds * 48000;
    constexpr double inputPeak = 0.5;

    ProcessorHarness harness;
    harness.prepare (rate, maximumBlockSize, doublePrecision, layout);
    juce::Random random (20260705);

    double peak = 0.0;
    int block = 0;
    for (int done = 0; done < totalSamples; ++block)
    {
        // Most blocks move a few parameters; now and then everything jumps at
        // once, to a random setting or to an extreme.
        const auto dice = random.nextInt (100);
        if (dice < 3)
            harness.setAllNormalised (static_cast<float> (random.nextInt (2)));
        else if (dice < 6)
            harness.randomiseAll (random);
        else
            for (int changes = random.nextInt (6); changes > 0; --changes)
                harness.parameter (random.nextInt (ProcessorHarness::numParameters)).setValueNotifyingHost (random.nextFloat());

        const int numSamples = juce::jmin (1 + random.nextInt (maximumBlockSize), totalSamples - done);
        // Mostly loud noise, sometimes quiet or silent: the upward stage and every
        // envelope then fall towards nothing, where a gain that divides by the
        // level would run away.
        static const double levels[] = { inputPeak, inputPeak, inputPeak, inputPeak, 0.01, 1.0e-5, 0.0 };
        harness.fillNoise (numSamples, levels[random.nextInt (static_cast<int> (std::size (levels)))]);
        harness.process (numSamples, random.nextInt (200) == 0);
        done += numSamples;

        ASSERT_TRUE (harness.outputIsFinite()) << "block " << block;
        peak = juce::jmax (peak, harness.outputPeak());
    }

    EXPECT_LE (peak, inputPeak * std::pow (10.0, loudestOutputDB (harness) / 20.0));
}

// A minute of the usual host setup; ten seconds of each other layout and precision.
const AutomationCase automationCases[] = {
    { ProcessorHarness::Layout::stereoWithLoop, false, 60 },
    { ProcessorHarness::Layout::stereoWithLoop, true, 10 },
    { ProcessorHarness::Layout::monoInputWithLoop, false, 10 },
    { ProcessorHarness::Layout::monoInputWithLoop, true, 10 },
    { ProcessorHarness::Layout::stereoWithoutLoop, false, 10 },
    { ProcessorHarness::Layout::stereoWithoutLoop, true, 10 },
};

INSTANTIATE_TEST_SUITE_P (EveryBusLayout,
                          RandomAutomation,
                          ::testing::ValuesIn (automationCases),
                          [] (const auto& info)
                          {
                              return std::string (nameOf (info.param.layout)) + (info.param.doublePrecision ? "_double_" : "_float_")
                                     + std::to_string (info.param.seconds) + "s";
                          });
} // namespace
