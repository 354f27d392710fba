#include "processor/ChannelAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorIdentity, NameAndMidi)
{
    ChannelAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "quenfold");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
}
