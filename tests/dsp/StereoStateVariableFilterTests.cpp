/*
 * Steps JUCE's StateVariableTPTFilter and StereoStateVariableFilter one sample at a time, and
 * asserts after each sample that both channels match in their bits. Before each sample,
 * StereoStateVariableFilter takes the JUCE filter's current settings through follow, so changes to
 * cutoff, resonance and reset reach both filters at the same sample.
 */
#include "dsp/StereoStateVariableFilter.h"
#include "helpers/AudioTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Type = juce::dsp::StateVariableTPTFilterType;

TEST (StereoStateVariableFilter, GivesTheSamplesOfJucesFilterBitForBit)
{
    // Every type, settings from the lowest edge to near half the rate, a cutoff that
    // moves every sample for a while and a resonance change, a non-finite burst,
    // then a reset.
    constexpr double rate = 96000.0;
    auto left = testsignals::noise (3000, 0.8, 31);
    const auto right = testsignals::sine (300.0, rate, 3000, 0.6);
    // From here the filter state may stop being finite, until both filters are reset at sample
    // 2500.
    left[2000] = std::numeric_limits<double>::infinity();

    for (auto type : { Type::lowpass, Type::highpass, Type::bandpass })
    {
        for (auto cutoff : { 20.0, 1400.0, 20000.0, 47000.0 })
        {
            juce::dsp::StateVariableTPTFilter<double> juces;
            StereoStateVariableFilter ours;
            juces.setType (type);
            juces.setCutoffFrequency (cutoff);
            juces.setResonance (0.7);
            // JUCE's filter is prepared for two channels, so processSample keeps separate state
            // for channel 0 and channel 1.
            juces.prepare ({ rate, 512, 2 });

            for (size_t i = 0; i < left.size(); ++i)
            {
                // The cutoff falls a little every sample from 500 to 899, reaching 0.8005 of its
                // start value; 47000 Hz ends near 37624 Hz.
                if (i >= 500 && i < 900)
                    juces.setCutoffFrequency (cutoff * (1.0 - 0.0005 * static_cast<double> (i - 500)));
                if (i == 1200)
                    juces.setResonance (12.0);
                if (i == 2500)
                {
                    juces.reset();
                    ours.reset();
                }

                // follow has to come before processSample so that the sample is filtered with the
                // settings JUCE will use for it.
                ours.follow (juces, rate);
                const auto both = ours.processSample (StereoStateVariableFilter::Stereo { left[i], right[i] });
                ASSERT_TRUE (testsignals::sameSample (both[0], juces.processSample (0, left[i]))) << i;
                ASSERT_TRUE (testsignals::sameSample (both[1], juces.processSample (1, right[i]))) << i;
            }
        }
    }
}
} // namespace
