// The block path of the dynamics engine (processBlock, which runs the gain units in
// vector lanes) against the straightforward form (processBlockPerSample: one
// processSample per sample). Over a table of settings that change from block to
// block and controls that ramp within blocks, and on every instruction set this
// CPU runs, the block path's output stays within -120 dB of the reference's peak.

#include "dsp/MultibandDynamics.h"
#include "helpers/AudioTestSignals.h"
#include "helpers/RealtimeMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 96000.0;
constexpr int blockSize = 100; // not a multiple of the lanes' run length
constexpr int numBlocks = 200;
// 20000 samples, about 0.21 s at 96 kHz.
constexpr int numSamples = blockSize * numBlocks;

using Controls = MultibandDynamics::SampleControls;

struct Case
{
    std::string name;
    /** Block-rate settings, as the block feed gives them before block `block`. */
    std::function<void (MultibandDynamics&, int block)> settings;
    /** Per-sample controls at sample `i`. */
    std::function<Controls (int i)> controls;
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

/** 0 at the start of the run, 1 at its end. */
double progress (int i)
{
    // The last sample, 19999, gives 0.99995, so a ramp never quite reaches its end value.
    return static_cast<double> (i) / static_cast<double> (numSamples);
}

/** A ramp from a to b over the run. */
double ramp (int i, double a, double b)
{
    // For example, ramp (10000, -6, 12) = -6 + 18 * 0.5 = 3.
    return a + (b - a) * progress (i);
}

Controls defaultControls (int)
{
    // Read as the cases below use the fields: drive 0 dB, negator mix 0.4, make-up 0 dB and mix 1.
    return { 0.0, 0.4, 0.0, 1.0 };
}

// Writes go straight to each band's members, so the cases can set values per band that the
// engine's own setters do not expose.
void forBands (MultibandDynamics& engine, const std::function<void (DynamicsBand&)>& apply)
{
    for (auto& band : engine.bands)
        apply (band);
}

void forUnits (MultibandDynamics& engine, const std::function<void (DynamicsUnit&)>& apply)
{
    for (auto& band : engine.bands)
        for (auto& unit : band.units)
            apply (unit);
}

/** The engine's block settings as the feed makes them from the parameter defaults,
    with a threshold that makes every stage work on the test signal. */
void defaults (MultibandDynamics& engine, double threshold = -30.0, double lowerThreshold = -80.0)
{
    // The third threshold is 0.7 of the second, as in the DynamicsBand test, where -18 gives
    // -12.6. Here -30 gives -21.
    forBands (engine, [&] (DynamicsBand& band) { band.setThresholds (lowerThreshold, threshold, threshold * 0.7); });
    engine.setTransientTime (0.125, false);
    engine.setAttackTime (10.0, false);
    engine.setReleaseTime (100.0, false);
    engine.setCrossovers (100.0, 1400.0);
}

std::vector<Case> cases()
{
    return {
        { "Defaults", [] (MultibandDynamics& e, int) { defaults (e); }, defaultControls },
        { "OneBandNegatorsOff",
          [] (MultibandDynamics& e, int) {
              defaults (e);
              // Crossovers at 20 Hz and 20 kHz leave one band, and the zero negator mix below
              // keeps the negators out.
              e.setCrossovers (20.0, 20000.0);
          },
          [] (int) { return Controls { 0.0, 0.0, 0.0, 1.0 }; } },
        { "TwoBandsUpwardHardKneeHighRatio",
          [] (MultibandDynamics& e, int block) {
              // The lower threshold drifts by 0.05 dB per block, from -40 at block 0 to -49.95 at
              // block 199.
              defaults (e, -24.0, -40.0 - 0.05 * block);
              e.setCrossovers (20.0, 900.0);
              forBands (e, [] (DynamicsBand& band) {
                  band.setRatio (6.0);
                  band.setKnee (0.0);
              });
          },
          defaultControls },
        { "VariMuAndUnusualPowers",
          [] (MultibandDynamics& e, int) {
              defaults (e, -36.0, -60.0);
              // 0.25 and 2.0 are far from 1 on both sides, and the vari-mu and response power set
              // below are also well away from the defaults.
              e.setDetectionPowers (0.25, 2.0);
              forUnits (e, [] (DynamicsUnit& unit) {
                  unit.variMu = 8.0;
                  unit.responsePower = 4.0;
              });
              forBands (e, [] (DynamicsBand& band) { band.setRatio (16.0); });
          },
          defaultControls },
        { "PowersOutsideTheList",
          [] (MultibandDynamics& e, int) {
              defaults (e, -30.0, -55.0);
              // 0.3 and 3.0 are powers the case's name places outside the list the engine handles
              // specially.
              e.setDetectionPowers (0.3, 3.0);
              forUnits (e, [] (DynamicsUnit& unit) { unit.responsePower = 1.0; });
          },
          defaultControls },
        { "OffsetsSlewAdaptabilityCompensation",
          [] (MultibandDynamics& e, int) {
              defaults (e);
              e.setDetectionPowers (1.0, 1.0);
              e.setLowCompOffset (0.3);
              e.setHighCompOffset (0.7);
              e.setCompensation (1.0);
              forBands (e, [] (DynamicsBand& band) {
                  // The slew is close to 1 and the adaptability is high, pushing both controls to
                  // an extreme together with the offsets and full compensation.
                  band.setSlew (0.9999);
                  band.setAdaptability (16.0);
              });
          },
          defaultControls },
        { "FollowersOfAUnitRectifyDifferently",
          [] (MultibandDynamics& e, int) {
              defaults (e);
              // Only the middle band's high followers differ: one vector shares, one does not.
              for (auto& unit : e.bands[1].units)
              {
                  // Setting the offsets on only one band's high followers makes that band's
                  // followers disagree with those of the other bands.
                  unit.highFollower.lowOffset = 0.2;
                  unit.highFollower.highOffset = 0.9;
              }
          },
          defaultControls },
        { "ExtremeTimes",
          [] (MultibandDynamics& e, int block) {
              defaults (e, -28.0, -50.0);
              e.setTransientTime (16.0, false);
              // Attack flips between 0.125 and 4096 every block, and release is 4096 on every
              // third block. Block 0 therefore has a fast attack with a slow release, and block 1
              // the reverse.
              e.setAttackTime (block % 2 == 0 ? 0.125 : 4096.0, false);
              e.setReleaseTime (block % 3 == 0 ? 4096.0 : 0.125, false);
              forBands (e, [] (DynamicsBand& band) {
                  band.setSmoothTime (1.0);
                  band.setSagTime (1.0);
                  band.setSlew (0.0001);
              });
          },
          defaultControls },
        { "LinksDriveMakeupAndMix",
          [] (MultibandDynamics& e, int) {
              defaults (e);
              // A full stereo link with a partial band link, together with +18 dB drive, -30 dB
              // make-up and a half mix, exercises the side-chain link and the output mix.
              e.stereoLink = 1.0;
              e.bandLink = 0.6;
          },
          [] (int) { return Controls { 18.0, 0.4, -30.0, 0.5 }; } },
        { "AutomatedCrossoversThresholdsAndTimes",
          [] (MultibandDynamics& e, int block) {
              // Thresholds converge from -20/-80 at block 0 to -39.9/-40.2 at block 199, with the
              // lower still below the upper.
              defaults (e, -20.0 - 0.1 * block, -80.0 + 0.2 * block);
              // Two bands, then three as the lower crossover leaves 20 Hz.
              e.setCrossovers (block < 60 ? 20.0 : 20.0 + (block - 60), 1400.0 + 10.0 * block);
              e.setAttackTime (5.0 + 0.1 * block, false);
              e.setReleaseTime (50.0 + block, false);
              e.setCompensation (0.002 * block);
              // The ratio goes from 1.5 to 11.45 over the run.
              forBands (e, [&] (DynamicsBand& band) { band.setRatio (1.5 + 0.05 * block); });
          },
          [] (int i) { return Controls { ramp (i, -6.0, 12.0), 0.4, ramp (i, 0.0, 6.0), 1.0 }; } },
        { "NegatorMixRampsToZeroAndBack",
          [] (MultibandDynamics& e, int) { defaults (e); },
          [] (int i) {
              // Mixed out exactly in the middle third, mid-block and mid-run.
              const auto x = progress (i);
              // negMix falls from 0.4 to 0 over the first third, stays 0 until x = 2/3 (about
              // samples 6667 to 13333, both mid-block), then rises to about 1. For example, x =
              // 0.9 gives 0.7.
              const auto negMix = x < 1.0 / 3.0 ? 0.4 * (1.0 - 3.0 * x) : (x < 2.0 / 3.0 ? 0.0 : 3.0 * x - 2.0);
              // std::max keeps negMix at 0 or above. Meanwhile mix ramps from 1 down to 0, so the
              // dry share grows over the run.
              return Controls { 0.0, std::max (0.0, negMix), 0.0, ramp (i, 1.0, 0.0) };
          } },
        { "UnitsWithDifferentPowersTakeTheSampleBySamplePath",
          [] (MultibandDynamics& e, int) {
              defaults (e);
              // Giving one unit of one band a different response power leaves the units of that
              // band with unequal powers, which the case's name ties to the sample-by-sample path.
              e.bands[2].units[1].responsePower = 2.0;
          },
          defaultControls },
    };
}

/** Bursts of noise and tones with silences between: the stages attack, release and rest. */
struct TestSignal
{
    testsignals::Signal left, right;

    TestSignal()
    {
        const auto noise = testsignals::noise (numSamples, 0.6, 7);
        const auto low = testsignals::sine (60.0, rate, numSamples, 0.5);
        const auto high = testsignals::sine (3000.0, rate, numSamples, 0.3, 1.0);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto s = static_cast<size_t> (i);
            // Segments of 2500 samples cycle through full level, -20 dB, full level and silence.
            // Over 20000 samples that is two full cycles, so stages attack, release and rest
            // twice.
            const auto segment = (i / 2500) % 4;
            const auto envelope = segment == 3 ? 0.0 : (segment == 1 ? 0.1 : 1.0);
            left.push_back (envelope * (low[s] + 0.5 * noise[s]));
            // Indexing the noise at 7 times the sample position gives the right channel noise that
            // does not simply copy the left.
            right.push_back (envelope * (high[s] + noise[(s * 7) % noise.size()] * 0.2));
        }
    }
};

struct StereoRun
{
    testsignals::Signal left, right;
};

StereoRun runEngine (const Case& c, DynamicsLanes::Target target, bool blockPath)
{
    MultibandDynamics engine;
    engine.prepare ({ rate, 512, 2 });
    // The target is set after prepare, so every run uses the requested instruction set whatever
    // prepare chose.
    engine.getLanes().setTarget (target);

    // Static, so the signal is built once and shared by every case and target. Each run copies it
    // into out and processes that copy in place.
    static const TestSignal input;
    StereoRun out { input.left, input.right };
    std::vector<Controls> controls (blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        c.settings (engine, block);
        const auto start = block * blockSize;

        for (int i = 0; i < blockSize; ++i)
            controls[static_cast<size_t> (i)] = c.controls (start + i);

        // Each block works on its own 100-sample slice of the output, in order, so engine state
        // carries over from block to block.
        auto* left = out.left.data() + start;
        auto* right = out.right.data() + start;

        // Both paths get the same settings and controls; only the processing method differs.
        if (blockPath)
            engine.processBlock (left, right, controls.data(), blockSize);
        else
            engine.processBlockPerSample (left, right, controls.data(), blockSize);
    }

    return out;
}

double largestDifference (const StereoRun& a, const StereoRun& b)
{
    double largest = 0.0;

    // Takes the largest absolute difference over both channels; a and b must be at least equally
    // long.
    for (size_t i = 0; i < a.left.size(); ++i)
        largest = std::max ({ largest, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });

    return largest;
}

std::vector<DynamicsLanes::Target> supportedTargets()
{
    std::vector<DynamicsLanes::Target> targets;

    // The portable target is always supported, as the last test checks, so the list is never
    // empty.
    for (auto t : { DynamicsLanes::Target::portable, DynamicsLanes::Target::sse4, DynamicsLanes::Target::avx2,
                    DynamicsLanes::Target::avx512 })
        if (DynamicsLanes::isSupported (t))
            targets.push_back (t);

    return targets;
}

class DynamicsBlockPathTest : public ::testing::TestWithParam<Case>
{
};

TEST_P (DynamicsBlockPathTest, MatchesTheSampleBySampleEngineWithin120dB)
{
    const auto& c = GetParam();
    // The reference is always the portable per-sample path, so every target's block path is judged
    // against the same output.
    const auto reference = runEngine (c, DynamicsLanes::Target::portable, false);
    const auto outputPeak = std::max (testsignals::peak (reference.left), testsignals::peak (reference.right));
    // A peak above 0.01 and finite output keep the dB ratio meaningful. -120 dB means a difference
    // below a millionth of the peak; with a peak of 0.8 that is under 8e-7.
    ASSERT_GT (outputPeak, 0.01);
    ASSERT_TRUE (testsignals::allFinite (reference.left) && testsignals::allFinite (reference.right));

    for (auto target : supportedTargets())
    {
        SCOPED_TRACE (DynamicsLanes::getName (target));
        const auto fast = runEngine (c, target, true);
        const auto differenceDB = testsignals::toDecibels (largestDifference (reference, fast) / outputPeak);
        EXPECT_LT (differenceDB, -120.0);
        // Records the measured margin per target in the test report, so near misses show even when
        // the check passes.
        RecordProperty (std::string ("differenceDB_") + DynamicsLanes::getName (target), std::to_string (differenceDB));
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, DynamicsBlockPathTest, ::testing::ValuesIn (cases()),
                          [] (const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST (DynamicsBlockPath, TheStagesReallyWork)
{
    // The equality above means something only if the stages change the signal.
    const auto c = cases().front();
    // Uses the first case, Defaults, on the best target this CPU has.
    const auto processed = runEngine (c, DynamicsLanes::bestTarget(), true);
    const TestSignal input;
    MultibandDynamics transparent;
    transparent.prepare ({ rate, 512, 2 });
    transparent.setCrossovers (100.0, 1400.0);
    StereoRun split { input.left, input.right };
    // All-zero controls with mix 0 leave only the crossover split, which serves as a transparent
    // baseline.
    std::vector<Controls> dry (numSamples, Controls { 0.0, 0.0, 0.0, 0.0 });
    transparent.processBlock (split.left.data(), split.right.data(), dry.data(), numSamples);

    // The difference is taken in absolute terms, not relative to a peak. Above -20 dB means at
    // least 0.1 somewhere.
    EXPECT_GT (testsignals::toDecibels (largestDifference (processed, split)), -20.0);
}

TEST (DynamicsBlockPath, AllocatesNothing)
{
    MultibandDynamics engine;
    engine.prepare ({ rate, 512, 2 });
    defaults (engine);
    const TestSignal input;
    StereoRun out { input.left, input.right };
    // 1000 samples is more than the 512 given to prepare, so the single call covers a block longer
    // than the prepared size.
    std::vector<Controls> controls (1000, Controls { 3.0, 0.4, 1.0, 0.9 });

    RealtimeMonitor::Counts seen;
    {
        // Counting happens only inside this scope, so allocations made during setup are not
        // counted.
        const RealtimeMonitor::Scope armed (seen);
        engine.processBlock (out.left.data(), out.right.data(), controls.data(), 1000);
    }
    EXPECT_EQ (seen.allocations, 0);
}

TEST (DynamicsLanes, EveryTargetItReportsRunsHereAndTheBestIsChosen)
{
    DynamicsLanes lanes;
    // A new DynamicsLanes starts on the best target this CPU supports.
    EXPECT_EQ (lanes.getTarget(), DynamicsLanes::bestTarget());
    EXPECT_TRUE (DynamicsLanes::isSupported (DynamicsLanes::Target::portable));

    // Asking for a target this CPU lacks keeps the current one.
    for (auto t : { DynamicsLanes::Target::avx512, DynamicsLanes::Target::avx2, DynamicsLanes::Target::sse4 })
    {
        // Resetting to portable first means that a rejected target leaves portable, which the
        // check below expects.
        lanes.setTarget (DynamicsLanes::Target::portable);
        lanes.setTarget (t);
        EXPECT_EQ (lanes.getTarget(), DynamicsLanes::isSupported (t) ? t : DynamicsLanes::Target::portable);
    }
}
} // namespace
