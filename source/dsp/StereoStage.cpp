/*
 * Applies stereo width and pan to a block's two channels, in the order a parameter picks. Each
 * stage ramps per sample through its smoother while a change is in progress. Once settled, it
 * applies one fixed setting, or none where that setting would leave the samples as they are.
 */
#include "dsp/PanLaw.h"
#include "processor/ChannelAudioProcessor.h"

namespace
{
constexpr float halfPi = 1.5707964f;
constexpr float quarterPi = 0.7853982f;

/** Width as a crossfeed k = 1 - width between the channels, normalised by 1 / (1 + k)
    so that a centred signal keeps its level at every width. */
struct WidthMatrix
{
    // Width 1 gives k = 0 and g = 1, the identity. Width 0 gives k = 1 and g = 0.5, so both
    // channels become (L + R) / 2. A centred L = R = x gives (x + kx) / (1 + k) = x.
    explicit WidthMatrix (float width) noexcept
        : crossfeed (1.0f - width), normaliser (1.0f / (crossfeed + 1.0f)) {}

    void apply (double& left, double& right) const noexcept
    {
        const auto k = static_cast<double> (crossfeed);
        const auto g = static_cast<double> (normaliser);
        // Kept because left is overwritten before right is computed from it.
        const auto oldLeft = left;
        left = (left + k * right) * g;
        right = (right + k * oldLeft) * g;
    }

    float crossfeed;
    float normaliser;
};
} // namespace

void ChannelAudioProcessor::processStereo (juce::dsp::AudioBlock<double> block)
{
    // Pan scales the channels unequally, so panning before or after the crossfeed gives different
    // results.
    if (stereoOrderValue->load() == 0.0f)
    {
        applyWidth (block);
        applyPan (block);
    }
    else
    {
        applyPan (block);
        applyWidth (block);
    }
}

void ChannelAudioProcessor::applyWidth (juce::dsp::AudioBlock<double> block)
{
    widthSmoother.setTargetValue (widthValue->load());

    const auto numSamples = static_cast<int> (block.getNumSamples());
    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    if (widthSmoother.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            WidthMatrix (widthSmoother.getNextValue()).apply (left[i], right[i]);
        return;
    }

    const auto width = widthSmoother.getCurrentValue();

    if (width == 1.0f)
        return;

    const WidthMatrix matrix (width);

    for (int i = 0; i < numSamples; ++i)
        matrix.apply (left[i], right[i]);
}

void ChannelAudioProcessor::applyPan (juce::dsp::AudioBlock<double> block)
{
    panAngleSmoother.setTargetValue (panValue->load() * halfPi);

    if (panAngleSmoother.isSmoothing())
    {
        const auto numSamples = static_cast<int> (block.getNumSamples());
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto angle = panAngleSmoother.getNextValue();
            // Left takes the mirrored angle: at pi/2, left gets panLawGain(0), which is silence,
            // and right gets +4.5 dB.
            left[i] *= static_cast<double> (panLawGain (halfPi - angle));
            right[i] *= static_cast<double> (panLawGain (angle));
        }
        return;
    }

    const auto angle = panAngleSmoother.getCurrentValue();

    // A pan value of 0.5 times halfPi gives exactly quarterPi in float, where both gains are
    // unity, so the block is left alone.
    if (angle == quarterPi)
        return;

    block.getSingleChannelBlock (0).multiplyBy (static_cast<double> (panLawGain (halfPi - angle)));
    block.getSingleChannelBlock (1).multiplyBy (static_cast<double> (panLawGain (angle)));
}
