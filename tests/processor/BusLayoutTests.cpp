/*
 * Tests the processor's fixed bus arrangement: two input buses, "Input" then "Return", and two
 * output buses, "Output" then "Send", all stereo and enabled by default. The cases then pin down
 * which layouts isBusesLayoutSupported accepts, and that setBusesLayout applies an accepted layout
 * but keeps the current one when it refuses. makeLayout builds a BusesLayout straight from two
 * channel-set lists, so a list may be shorter than the bus count.
 */
#include "processor/ChannelAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

const Set stereo = Set::stereo();
const Set mono = Set::mono();
const Set off = Set::disabled();
// Same channel count as stereo but other channel types, so the refusals that use it show that the
// check compares whole channel sets, not channel counts.
const Set surroundPair = [] // two channels, but not left and right
{
    Set set;
    set.addChannel (Set::leftSurround);
    set.addChannel (Set::rightSurround);
    return set;
}();

// The lists are used as they are, so a shorter list leaves the later buses out of the layout
// entirely.
juce::AudioProcessor::BusesLayout makeLayout (juce::Array<Set> inputs, juce::Array<Set> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = std::move (inputs);
    layout.outputBuses = std::move (outputs);
    return layout;
}
} // namespace

TEST (ProcessorBuses, FourStereoBusesInDeclaredOrderAllActive)
{
    ChannelAudioProcessor processor;

    struct Expected
    {
        bool isInput;
        int index;
        const char* name;
    };

    const Expected buses[] = { { true, 0, "Input" }, { true, 1, "Return" }, { false, 0, "Output" }, { false, 1, "Send" } };

    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 2);

    for (const auto& b : buses)
    {
        const auto* bus = processor.getBus (b.isInput, b.index);
        ASSERT_NE (bus, nullptr) << b.name;
        EXPECT_EQ (bus->getName(), b.name);
        // Only the first bus of each direction is the main one; Return and Send are not.
        EXPECT_EQ (bus->isMain(), b.index == 0) << b.name;
        EXPECT_EQ (bus->getDefaultLayout(), stereo) << b.name;
        EXPECT_EQ (bus->getCurrentLayout(), stereo) << b.name;
        EXPECT_TRUE (bus->isEnabledByDefault()) << b.name;
        EXPECT_TRUE (bus->isEnabled()) << b.name;
    }

    // Two stereo buses per direction give four channels each way.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 4);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 4);
}

TEST (ProcessorBuses, BusCountIsFixed)
{
    ChannelAudioProcessor processor;
    // Adding and removing buses is refused in both directions, and the count stays at two.
    EXPECT_FALSE (processor.addBus (true));
    EXPECT_FALSE (processor.addBus (false));
    EXPECT_FALSE (processor.removeBus (true));
    EXPECT_FALSE (processor.removeBus (false));
    EXPECT_EQ (processor.getBusCount (true), 2);
    EXPECT_EQ (processor.getBusCount (false), 2);
}

// Inputs are { "Input", "Return" }, outputs { "Output", "Send" }. Lists shorter
// than that stand for a host that only knows the main buses: the missing bus
// counts as disabled and must never be read.
TEST (ProcessorBuses, AcceptedAndRefusedLayouts)
{
    struct Case
    {
        const char* what;
        juce::Array<Set> inputs;
        juce::Array<Set> outputs;
        bool accepted;
    };

    // Taken together, the cases accept a stereo or mono main input, only a stereo main output, and
    // either loop bus as stereo or disabled, each on its own. A missing or disabled main bus, or
    // any other channel set on any bus, is refused.
    const Case cases[] = {
        { "all stereo", { stereo, stereo }, { stereo, stereo }, true },
        { "mono input, loop disabled", { mono, off }, { stereo, off }, true },
        { "mono input with the loop", { mono, stereo }, { stereo, stereo }, true },
        { "send only", { stereo, off }, { stereo, stereo }, true },
        { "return only", { stereo, stereo }, { stereo, off }, true },
        { "loop disabled", { stereo, off }, { stereo, off }, true },
        { "one bus per direction", { stereo }, { stereo }, true },
        { "one bus per direction, mono input", { mono }, { stereo }, true },
        { "one bus per direction, mono output", { stereo }, { mono }, false },
        { "no buses at all", {}, {}, false },
        { "input bus only", { stereo }, {}, false },
        { "disabled input", { off, stereo }, { stereo, stereo }, false },
        { "5.1 input", { Set::create5point1(), stereo }, { stereo, stereo }, false },
        { "mono output", { stereo, stereo }, { mono, stereo }, false },
        { "disabled output", { stereo, stereo }, { off, stereo }, false },
        { "mono send", { stereo, stereo }, { stereo, mono }, false },
        { "mono return", { stereo, mono }, { stereo, stereo }, false },
        { "5.1 send", { stereo, stereo }, { stereo, Set::create5point1() }, false },
        { "Ls Rs input", { surroundPair, stereo }, { stereo, stereo }, false },
        { "Ls Rs output", { stereo, stereo }, { surroundPair, stereo }, false },
        { "Ls Rs send", { stereo, stereo }, { stereo, surroundPair }, false },
        { "Ls Rs return", { stereo, surroundPair }, { stereo, stereo }, false },
    };

    ChannelAudioProcessor processor;

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (makeLayout (c.inputs, c.outputs)), c.accepted) << c.what;
}

TEST (ProcessorBuses, HostCanApplyMonoInputAndDisableEitherLoopEnd)
{
    ChannelAudioProcessor processor;

    // Mono input with the send disabled and the return still enabled is applied; each loop end can
    // be disabled on its own.
    ASSERT_TRUE (processor.setBusesLayout (makeLayout ({ mono, stereo }, { stereo, off })));
    EXPECT_EQ (processor.getChannelLayoutOfBus (true, 0), mono);
    EXPECT_FALSE (processor.getBus (false, 1)->isEnabled());
    EXPECT_TRUE (processor.getBus (true, 1)->isEnabled());

    ASSERT_TRUE (processor.setBusesLayout (makeLayout ({ stereo, off }, { stereo, stereo })));
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());
    EXPECT_TRUE (processor.getBus (false, 1)->isEnabled());

    // A refused layout leaves the current one in place.
    EXPECT_FALSE (processor.setBusesLayout (makeLayout ({ stereo, stereo }, { mono, stereo })));
    // Compared with the layout set just before, so the refused mono output changed nothing.
    EXPECT_EQ (processor.getBusesLayout(), makeLayout ({ stereo, off }, { stereo, stereo }));
}
