/*
 * Pins what a host sees from a newly constructed ChannelAudioProcessor: a fixed name, no MIDI in
 * or out, no tail, double-precision support and an editor, zero latency, no bypass parameter of
 * its own, and a single program that ignores selection and renaming.
 */
#include "processor/ChannelAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorIdentity, NameMidiTailPrecisionAndEditor)
{
    ChannelAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "quenfold");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor.hasEditor());
}

TEST (ProcessorIdentity, ConstructionReportsNoLatencyAndOffersNoBypassOfItsOwn)
{
    ChannelAudioProcessor processor;
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (ProcessorIdentity, OneUnnamedProgramThatNothingChanges)
{
    ChannelAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);

    // Indices past the end and negative ones are included, so the test shows that no index moves
    // the current program or stores a name.
    for (const auto index : { 0, 1, 7, -1 })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 0) << "after selecting " << index;

        processor.changeProgramName (index, "renamed");
        EXPECT_EQ (processor.getProgramName (index), juce::String()) << index;
    }
}
