/*
 * Keeps one ring per channel, which write fills during normal processing and process reads back
 * delayed during host bypass. Both advance one shared writePosition, so alternating between them
 * leaves one continuous history.
 */
#include "dsp/BypassDelay.h"

void BypassDelay::prepare (int numChannels, int maximumDelayInSamples)
{
    // Each ring has one slot more than the longest delay, so a delay of maximumDelayInSamples can
    // still be read back; negative sizes give no channels or one-slot rings.
    history.assign (static_cast<size_t> (juce::jmax (0, numChannels)),
                    std::vector<double> (static_cast<size_t> (juce::jmax (0, maximumDelayInSamples)) + 1, 0.0));
    // An earlier delay is kept, clamped to the new maximum.
    delay = juce::jlimit (0, juce::jmax (0, maximumDelayInSamples), delay);
    writePosition = 0;
}

void BypassDelay::setDelay (int newDelayInSamples) noexcept
{
    // Before prepare the ring counts as one slot, so any delay clamps to 0.
    const auto ringSize = history.empty() ? size_t { 1 } : history.front().size();
    delay = juce::jlimit (0, static_cast<int> (ringSize) - 1, newDelayInSamples);
}

void BypassDelay::reset() noexcept
{
    for (auto& ring : history)
        std::fill (ring.begin(), ring.end(), 0.0);
    writePosition = 0;
}

void BypassDelay::write (const juce::dsp::AudioBlock<const double>& block) noexcept
{
    if (history.empty() || block.getNumSamples() == 0)
        return;

    const auto ringSize = history.front().size();
    const auto numChannels = juce::jmin (history.size(), block.getNumChannels());
    const auto numSamples = block.getNumSamples();

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto& ring = history[channel];
        const auto* samples = block.getChannelPointer (channel);
        auto position = writePosition;

        for (size_t i = 0; i < numSamples; ++i)
        {
            ring[position] = samples[i];
            position = position + 1 == ringSize ? 0 : position + 1;
        }
    }

    // Modulo is needed because a block can be longer than the ring: with a ring of 5, position 3
    // and 7 samples, the next write position is 0.
    writePosition = (writePosition + numSamples) % ringSize;
}

void BypassDelay::process (juce::dsp::AudioBlock<double>& block) noexcept
{
    if (history.empty() || block.getNumSamples() == 0)
        return;

    const auto ringSize = history.front().size();
    const auto numChannels = juce::jmin (history.size(), block.getNumChannels());
    const auto numSamples = block.getNumSamples();
    // Adding ringSize - delay modulo ringSize steps back by delay: with a ring of 8, a delay of 3
    // and position 1, the read is from slot (1 + 5) % 8 = 6.
    const auto readOffset = ringSize - static_cast<size_t> (delay);

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto& ring = history[channel];
        auto* samples = block.getChannelPointer (channel);
        auto position = writePosition;

        for (size_t i = 0; i < numSamples; ++i)
        {
            // Write first, so that a delay of 0 hands the sample straight back.
            ring[position] = samples[i];
            samples[i] = ring[(position + readOffset) % ringSize];
            position = position + 1 == ringSize ? 0 : position + 1;
        }
    }

    writePosition = (writePosition + numSamples) % ringSize;
}
