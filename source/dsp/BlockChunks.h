#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Hands a host block to a callback in pieces no longer than the size prepared for.

    The oversampler, the mixers' dry buffers and the double-precision copy are sized
    for the block size announced in prepareToPlay; a host that sends a longer block
    anyway gets it processed piece by piece. The pieces refer to the host's memory
    (up to 32 channels need no allocation), so nothing is allocated. A block that fits,
    an empty one included, is handed over whole.
*/
template <typename SampleType, typename Callback>
void forEachPreparedChunk (juce::AudioBuffer<SampleType>& buffer, int preparedBlockSize, Callback&& callback)
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= preparedBlockSize || preparedBlockSize < 1)
    {
        callback (buffer);
        return;
    }

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<SampleType> chunk (buffer.getArrayOfWritePointers(),
                                             buffer.getNumChannels(),
                                             start,
                                             juce::jmin (preparedBlockSize, numSamples - start));
        callback (chunk);
    }
}
