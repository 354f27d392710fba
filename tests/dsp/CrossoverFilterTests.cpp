/*
 * Checks that CrossoverFilter gives exactly the same doubles as JUCE's LinkwitzRileyFilter<double>
 * when both get identical settings and samples. For each type and cutoff, one pair of filters runs
 * two preparations in turn. The second rate therefore starts from whatever state the first run and
 * the reset left behind.
 */
#include "dsp/CrossoverFilter.h"
#include "helpers/AudioTestSignals.h"

#include <gtest/gtest.h>

namespace
{
using Type = juce::dsp::LinkwitzRileyFilterType;

TEST (CrossoverFilter, GivesTheSamplesOfJucesLinkwitzRileyFilterBitForBit)
{
    // Both channels, both types, cutoffs from the lowest edge to near half the rate,
    // a cutoff change while running, then a reset and a new rate.
    const auto left = testsignals::noise (3000, 0.8, 3);
    const auto right = testsignals::sine (700.0, 96000.0, 3000, 0.6);

    for (auto type : { Type::lowpass, Type::highpass })
    {
        // 44000 Hz stays below half of both rates (48000 and 44100), so the highest cutoff is
        // legal at each rate.
        for (auto cutoff : { 20.0, 100.0, 1400.0, 20000.0, 44000.0 })
        {
            // Built once per cutoff and reused for both rates, so the 88.2 kHz pass also checks
            // that setCutoffFrequency restores the cutoff the first pass halved.
            CrossoverFilter ours;
            juce::dsp::LinkwitzRileyFilter<double> juces;

            for (auto rate : { 96000.0, 88200.0 })
            {
                ours.setType (type);
                juces.setType (type);
                ours.setCutoffFrequency (cutoff);
                juces.setCutoffFrequency (cutoff);
                ours.prepare ({ rate, 512, 2 });
                juces.prepare ({ rate, 512, 2 });

                for (size_t i = 0; i < left.size(); ++i)
                {
                    // Halving the cutoff mid-run checks that coefficients recomputed while the
                    // filter holds state still match, not just those set before prepare.
                    if (i == 1500)
                    {
                        ours.setCutoffFrequency (cutoff * 0.5);
                        juces.setCutoffFrequency (cutoff * 0.5);
                    }

                    // The per-channel and the stereo form alternate; both must match.
                    if (i % 3 == 0)
                    {
                        const auto both = ours.processStereo (CrossoverFilter::Stereo { left[i], right[i] });
                        ASSERT_EQ (both[0], juces.processSample (0, left[i])) << i;
                        ASSERT_EQ (both[1], juces.processSample (1, right[i])) << i;
                    }
                    else
                    {
                        ASSERT_EQ (ours.processSample (0, left[i]), juces.processSample (0, left[i])) << i;
                        ASSERT_EQ (ours.processSample (1, right[i]), juces.processSample (1, right[i])) << i;
                    }
                }

                ours.reset();
                juces.reset();
                // A single unit sample after reset: any state left in either filter would show in
                // this first output.
                ASSERT_EQ (ours.processSample (0, 1.0), juces.processSample (0, 1.0));
            }
        }
    }
}
} // namespace
