#include "dsp/LatencyCompensatedMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
/** The gains ramp over this long after a new mix, as the JUCE mixer's do. */
constexpr double rampLengthSeconds = 0.05;

/** True when x + 0 * d is x for every finite d: x is a positive zero or a normal
    number (a subnormal one would be read as zero with denormals off, and a negative
    zero would take the sign of the product), and |x| < 2^1023, so that the difference
    of two such numbers stays finite. */
bool addsZeroExactly (const double* samples, size_t numSamples) noexcept
{
    // Sign-bit arithmetic on the bits, which the compiler vectorises.
    constexpr std::uint64_t magnitudeBits = 0x7fff'ffff'ffff'ffffu;
    constexpr std::uint64_t smallestNormal = 0x0010'0000'0000'0000u;           // 2^-1022
    constexpr std::uint64_t fromHalfMaximum = 0x8000'0000'0000'0000u - 0x7fd0'0000'0000'0000u; // from 2^-1022 up to 2^1023 in bits, short of the sign bit

    std::uint64_t unsafe = 0;

    for (size_t i = 0; i < numSamples; ++i)
    {
        std::uint64_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));

        const auto aboveSmallest = (bits & magnitudeBits) - smallestNormal; // sign set: zero or subnormal
        const auto outsideNormalRange = aboveSmallest | (aboveSmallest + fromHalfMaximum); // sign set: also 2^1023 and up
        const auto nonZeroBits = bits | (0 - bits);                                       // sign set: anything but +0
        unsafe |= (outsideNormalRange & nonZeroBits) >> 63;
    }

    return unsafe == 0;
}
} // namespace

LatencyCompensatedMixer::LatencyCompensatedMixer (int maximumWetLatencyInSamplesIn)
    : maximumWetLatencyInSamples (maximumWetLatencyInSamplesIn),
      historyLength (std::max (4, maximumWetLatencyInSamplesIn + 1))
{
    jassert (maximumWetLatencyInSamplesIn >= 0);

    setWetLatency (0.0);
    updateGains();
    reset();
}

//==============================================================================
void LatencyCompensatedMixer::setWetMixProportion (double newWetMixProportion) noexcept
{
    mix = juce::jlimit (0.0, 1.0, newWetMixProportion);
    updateGains();
}

void LatencyCompensatedMixer::setWetLatency (double wetLatencyInSamples) noexcept
{
    // The Thiran delay line's derivation: at least 0.618 samples are interpolated,
    // so a whole delay of d >= 1 reads samples d - 1 and d back with a coefficient of 0.
    delay = juce::jlimit (0.0, static_cast<double> (historyLength - 1), wetLatencyInSamples);
    delayInt = static_cast<int> (std::floor (delay));
    delayFrac = delay - static_cast<double> (delayInt);

    if (delayFrac < 0.618 && delayInt >= 1)
    {
        delayFrac++;
        delayInt--;
    }

    alpha = (1 - delayFrac) / (1 + delayFrac);
}

void LatencyCompensatedMixer::updateGains() noexcept
{
    dryVolume.setTargetValue (1.0 - mix);
    wetVolume.setTargetValue (mix);
}

//==============================================================================
void LatencyCompensatedMixer::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.sampleRate > 0);
    jassert (spec.numChannels > 0);

    sampleRate = spec.sampleRate;

    const auto queueLength = juce::nextPowerOfTwo (static_cast<int> (spec.maximumBlockSize));
    bufferDry.setSize (static_cast<int> (spec.numChannels), queueLength, false, false, true);

    delayChannels.resize (spec.numChannels);

    for (auto& channel : delayChannels)
        channel.line.assign (static_cast<size_t> (historyLength + queueLength), 0.0);

    updateGains();
    reset();
}

void LatencyCompensatedMixer::reset() noexcept
{
    dryVolume.reset (sampleRate, rampLengthSeconds);
    wetVolume.reset (sampleRate, rampLengthSeconds);

    for (auto& channel : delayChannels)
    {
        std::fill (channel.line.begin(), channel.line.end(), 0.0);
        channel.previousOutput = 0.0;
    }

    fifo = juce::SingleThreadedAbstractFifo (juce::nextPowerOfTwo (bufferDry.getNumSamples()));
}

//==============================================================================
void LatencyCompensatedMixer::pushDrySamples (const juce::dsp::AudioBlock<const double>& drySamples) noexcept
{
    jassert (drySamples.getNumChannels() <= static_cast<size_t> (bufferDry.getNumChannels()));
    jassert (drySamples.getNumSamples() <= static_cast<size_t> (fifo.getRemainingSpace()));

    const auto ranges = fifo.write (static_cast<int> (drySamples.getNumSamples()));
    const auto numSamples = static_cast<size_t> (ranges[0].getLength() + ranges[1].getLength());

    if (numSamples == 0)
        return;

    const auto history = static_cast<size_t> (historyLength);

    for (size_t ch = 0; ch < drySamples.getNumChannels(); ++ch)
    {
        const auto* input = drySamples.getChannelPointer (ch);
        auto& channel = delayChannels[ch];
        auto* line = channel.line.data();

        // Without latency to make up, the dry samples are queued as they are.
        if (maximumWetLatencyInSamples > 0)
            std::copy (input, input + numSamples, line + history);

        size_t offset = 0;

        for (const auto& range : ranges)
        {
            const auto length = static_cast<size_t> (range.getLength());

            if (length == 0)
                continue;

            auto* queued = bufferDry.getWritePointer (static_cast<int> (ch), range.getStart());

            if (maximumWetLatencyInSamples > 0)
                delayInto (channel, line + history + offset, queued, length);
            else
                std::copy (input + offset, input + offset + length, queued);

            offset += length;
        }

        if (maximumWetLatencyInSamples > 0)
            std::memmove (line, line + numSamples, history * sizeof (double));
    }
}

void LatencyCompensatedMixer::delayInto (DelayChannel& channel, const double* current, double* output, size_t numSamples) const noexcept
{
    // current[i] is the i-th new input; its history lies in front of it.
    const auto* newer = current - delayInt;
    const auto* older = newer - 1;

    if (delayFrac == 0)
    {
        std::copy (newer, newer + numSamples, output);
        channel.previousOutput = output[numSamples - 1];
        return;
    }

    auto previous = channel.previousOutput;

    if (alpha == 0 && std::abs (previous) < 0x1p1023 && addsZeroExactly (older, numSamples + 1))
    {
        // older[i] + 0 * (newer[i] - previous) is older[i] itself here (see the class comment).
        std::copy (older, older + numSamples, output);
        channel.previousOutput = output[numSamples - 1];
        return;
    }

    for (size_t i = 0; i < numSamples; ++i)
    {
        previous = older[i] + alpha * (newer[i] - previous);
        output[i] = previous;
    }

    channel.previousOutput = previous;
}

void LatencyCompensatedMixer::mixWetSamples (juce::dsp::AudioBlock<double> wetSamples) noexcept
{
    jassert (wetSamples.getNumSamples() <= static_cast<size_t> (fifo.getNumReadable()));

    const auto numChannels = wetSamples.getNumChannels();
    const auto numSamples = wetSamples.getNumSamples();
    const auto ranges = fifo.read (static_cast<int> (numSamples));
    const bool steady = ! (wetVolume.isSmoothing() || dryVolume.isSmoothing());

    // The wet gain reaches every sample; the dry gain and the sum only the queued ones.
    size_t offset = 0;

    for (const auto& range : ranges)
    {
        const auto length = static_cast<size_t> (range.getLength());

        if (length == 0)
            continue;

        if (steady)
        {
            const auto wetGain = wetVolume.getTargetValue();
            const auto dryGain = dryVolume.getTargetValue();

            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                auto* out = wetSamples.getChannelPointer (ch) + offset;
                const auto* dry = bufferDry.getReadPointer (static_cast<int> (ch), range.getStart());

                for (size_t i = 0; i < length; ++i)
                    out[i] = out[i] * wetGain + dry[i] * dryGain;
            }
        }
        else
        {
            for (size_t i = 0; i < length; ++i)
            {
                const auto wetGain = wetVolume.getNextValue();
                const auto dryGain = dryVolume.getNextValue();

                for (size_t ch = 0; ch < numChannels; ++ch)
                {
                    auto& out = wetSamples.getChannelPointer (ch)[offset + i];
                    out = out * wetGain + bufferDry.getSample (static_cast<int> (ch), range.getStart() + static_cast<int> (i)) * dryGain;
                }
            }
        }

        offset += length;
    }

    for (size_t i = offset; i < numSamples; ++i)
    {
        const auto wetGain = wetVolume.getNextValue();

        for (size_t ch = 0; ch < numChannels; ++ch)
            wetSamples.getChannelPointer (ch)[i] *= wetGain;
    }
}
