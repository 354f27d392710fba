#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE needs its message manager (and, for windows, the GUI side) for parameter
// trees, attachments and plug-in hosting; the test thread is the message thread.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
