// A host runs the audio callback on one thread while its other threads automate
// parameters, save and restore the state, and ask for parameter texts for their
// displays. This test does all of that at once; built with ThreadSanitizer
// (scripts/test) it proves the threads share nothing but what is meant to be
// shared, and in every build that processing stays finite meanwhile.

#include "helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
TEST (Concurrency, ProcessingWhileOtherThreadsAutomateSaveRestoreAndReadTexts)
{
    constexpr int blockSize = 256;
    constexpr int numBlocks = 400; // two seconds of audio at 48 kHz, or more

    ProcessorHarness harness;
    harness.prepare (48000.0, blockSize, false);
    auto& processor = harness.getProcessor();

    // Two states to restore by turns: the defaults and a random setting.
    juce::MemoryBlock defaultState, randomState;
    processor.getStateInformation (defaultState);
    juce::Random setup (99);
    harness.randomiseAll (setup);
    processor.getStateInformation (randomState);

    std::atomic<bool> audioDone { false };
    std::atomic<int> nonFiniteBlocks { 0 };
    std::atomic<long> automations { 0 }, stateTransfers { 0 }, textsRead { 0 };

    // The audio runs until every other thread has had a few turns as well.
    auto othersHadTheirTurns = [&] { return automations >= 10 && stateTransfers >= 3 && textsRead >= 3; };

    std::thread audio ([&]
                       {
                           for (int block = 0; block < numBlocks || ! othersHadTheirTurns(); ++block)
                           {
                               harness.fillNoise (blockSize);
                               harness.process (blockSize);
                               if (! harness.outputIsFinite())
                                   ++nonFiniteBlocks;
                           }
                           audioDone = true;
                       });

    std::thread automation ([&]
                            {
                                juce::Random random (1);
                                while (! audioDone)
                                {
                                    harness.parameter (random.nextInt (ProcessorHarness::numParameters)).setValueNotifyingHost (random.nextFloat());
                                    ++automations;
                                }
                            });

    std::thread state ([&]
                       {
                           juce::MemoryBlock saved;
                           for (int turn = 0; ! audioDone; ++turn)
                           {
                               processor.getStateInformation (saved);
                               const auto& next = turn % 3 == 0 ? defaultState : turn % 3 == 1 ? randomState : saved;
                               processor.setStateInformation (next.getData(), static_cast<int> (next.getSize()));
                               ++stateTransfers;
                           }
                       });

    std::thread texts ([&]
                       {
                           juce::Random random (2);
                           while (! audioDone)
                           {
                               for (int index = 0; index < ProcessorHarness::numParameters; ++index)
                               {
                                   auto& parameter = harness.parameter (index);
                                   const auto shown = parameter.getCurrentValueAsText();
                                   const auto other = parameter.getText (random.nextFloat(), 64);
                                   juce::ignoreUnused (parameter.getValueForText (shown), parameter.getValueForText (other));
                               }
                               ++textsRead;
                           }
                       });

    for (auto* thread : { &audio, &automation, &state, &texts })
        thread->join();

    EXPECT_EQ (nonFiniteBlocks.load(), 0);

    for (int index = 0; index < ProcessorHarness::numParameters; ++index)
    {
        const auto value = harness.parameter (index).getValue();
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << harness.parameter (index).paramID;
    }
}
} // namespace
