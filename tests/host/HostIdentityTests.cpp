/*
 * Loads the built VST3 bundle through PluginHost and checks what a host sees of it: the scanned
 * description, the instance's name, MIDI, tail and precision support, the 49 parameters with the
 * wrapper's bypass last, the top-level parameter groups, the buses and which layouts are accepted,
 * processing in both precisions, and automation surviving a save and restore. Each test builds its
 * own PluginHost and asserts isLoaded first, because a failed load leaves no instance behind and
 * the calls that follow would reach through it.
 */
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Names of every bus on one side in bus index order, so a comparison checks the order as well as
// the names.
juce::StringArray busNames (const juce::AudioProcessor& processor, bool isInput)
{
    juce::StringArray names;
    for (int i = 0; i < processor.getBusCount (isInput); ++i)
        names.add (processor.getBus (isInput, i)->getName());
    return names;
}

// The category string is split on '|' with no quote characters, so contains matches whole words
// rather than substrings.
juce::StringArray categories (const juce::PluginDescription& description)
{
    return juce::StringArray::fromTokens (description.category, "|", "");
}
} // namespace

TEST (HostIdentity, ScanShowsTheEffectAsAHostListsIt)
{
    // Only scans the bundle without creating an instance; when the scan does not find exactly one
    // plug-in it returns an empty description, so every field check below fails as well.
    const auto description = PluginHost::describe();

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "quenfold");
    EXPECT_EQ (description.manufacturerName, "tolvar");
    EXPECT_EQ (description.version, "2026.07.05");
    EXPECT_TRUE (categories (description).contains ("Fx")) << description.category;
    EXPECT_TRUE (categories (description).contains ("Dynamics")) << description.category;
    EXPECT_FALSE (description.isInstrument);
}

TEST (HostIdentity, InstanceReportsNameMidiTailAndPrograms)
{
    PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();

    EXPECT_EQ (plugin.getName(), "quenfold");
    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    EXPECT_EQ (plugin.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (plugin.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (plugin.hasEditor());
}

TEST (HostIdentity, HostSeesTheFortyEightParametersThenTheWrapperBypass)
{
    PluginHost host;
    ASSERT_TRUE (host.isLoaded());

    // The plug-in's 48 parameters plus one the wrapper adds for bypass, which sits last at index
    // 48.
    ASSERT_EQ (host.getNumParameters(), 49);
    EXPECT_EQ (host.parameter (0).getName (64), "fxloop");
    EXPECT_EQ (host.parameter (22).getName (64), "|| negator");
    EXPECT_EQ (host.parameter (43).getName (64), "eq + dyn");
    EXPECT_EQ (host.parameter (47).getName (64), "live mode");

    auto* bypass = host.instance().getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, &host.parameter (48));

    // The loop stops before index 48, so the wrapper's bypass is not held to these rules.
    for (int i = 0; i < 48; ++i)
    {
        EXPECT_TRUE (host.parameter (i).isAutomatable()) << i;
        EXPECT_EQ (host.parameter (i).getLabel(), "") << i;
    }
}

TEST (HostIdentity, HostSeesTheParameterGroups)
{
    PluginHost host;
    ASSERT_TRUE (host.isLoaded());

    juce::StringArray groupNames;
    // With false, only the direct children of the root are listed, so nested groups do not appear
    // and the order is the tree's own.
    for (const auto* group : host.instance().getParameterTree().getSubgroups (false))
        groupNames.add (group->getName());

    EXPECT_EQ (groupNames, juce::StringArray ({ "fx loop", "stereo", "filter", "eq", "dynamics", "master" }));
}

TEST (HostIdentity, HostSeesFourStereoBusesInTheirOrder)
{
    PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();

    EXPECT_EQ (busNames (plugin, true), juce::StringArray ({ "Input", "Return" }));
    EXPECT_EQ (busNames (plugin, false), juce::StringArray ({ "Output", "Send" }));

    // In the default layout each of the two buses per side is enabled and stereo, which makes four
    // channels per side.
    for (const auto isInput : { true, false })
        for (int i = 0; i < plugin.getBusCount (isInput); ++i)
        {
            EXPECT_TRUE (plugin.getBus (isInput, i)->isEnabled()) << isInput << i;
            EXPECT_EQ (plugin.getChannelLayoutOfBus (isInput, i), juce::AudioChannelSet::stereo()) << isInput << i;
        }

    EXPECT_EQ (plugin.getTotalNumInputChannels(), 4);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 4);
}

TEST (HostIdentity, HostNegotiatesTheLayoutsThePluginAccepts)
{
    PluginHost host;
    ASSERT_TRUE (host.isLoaded());

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto off = juce::AudioChannelSet::disabled();

    struct Case
    {
        const char* what;
        juce::AudioChannelSet input, returnBus, output, send;
        bool accepted;
    };

    // The cases run in order on one host; the last one asks for full stereo again after two
    // refusals, so a host can get back to the plug-in's usual layout.
    const Case cases[] = {
        { "mono input, loop off", mono, off, stereo, off, true },
        { "send only", stereo, off, stereo, stereo, true },
        { "5.1 input", juce::AudioChannelSet::create5point1(), stereo, stereo, stereo, false },
        { "mono output", stereo, stereo, mono, stereo, false },
        { "all stereo again", stereo, stereo, stereo, stereo, true },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { c.input, c.returnBus };
        layout.outputBuses = { c.output, c.send };
        // applyLayout releases and re-prepares the instance around every request, whether it is
        // accepted or not.
        EXPECT_EQ (host.applyLayout (layout), c.accepted) << c.what;

        // Only an accepted layout is compared with what the instance reports.
        if (c.accepted)
            EXPECT_EQ (host.instance().getBusesLayout(), layout) << c.what;
    }
}

TEST (HostIdentity, ProcessesBothPrecisionsThroughTheHost)
{
    for (const auto doublePrecision : { false, true })
    {
        PluginHost host (44100.0, 64, doublePrecision);
        ASSERT_TRUE (host.isLoaded());
        EXPECT_EQ (host.instance().isUsingDoublePrecision(), doublePrecision);

        // With blocks of 64, the 200 samples are processed as 64, 64, 64 and 8, so the short last
        // block is covered too.
        constexpr int numSamples = 200; // not a multiple of the block size
        // The generic lambda serves both buffer types; only the main input's left channel gets the
        // sine, but every channel of the buffer, the send included, must be finite afterwards.
        auto check = [&] (auto buffer)
        {
            const auto left = host.channelIndex (true, 0, 0);
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (left, i, static_cast<float> (0.5 * std::sin (0.05 * i)));

            host.process (buffer);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "channel " << ch << " sample " << i;
        };

        if (doublePrecision)
            check (host.makeDoubleBuffer (numSamples));
        else
            check (host.makeFloatBuffer (numSamples));
    }
}

TEST (HostIdentity, AutomationReachesThePluginAndTravelsWithItsState)
{
    // Index 47 is the one named "live mode" in the parameter order test.
    constexpr int liveMode = 47;
    juce::MemoryBlock saved;

    {
        PluginHost host;
        ASSERT_TRUE (host.isLoaded());
        EXPECT_EQ (host.parameterText (liveMode), "off");

        host.setParameter (liveMode, 1.0f);
        auto buffer = host.makeFloatBuffer (32);
        // A block is processed between the change and the text reads, so they come after the
        // plug-in has run with the new value.
        host.process (buffer);

        EXPECT_EQ (host.parameterText (liveMode), "on");
        // This overload gives the text for a position without moving the parameter.
        EXPECT_EQ (host.parameterText (liveMode, 0.0f), "off");
        // The state is taken inside the scope; the first host is destroyed before the restore, so
        // the value has to come from the saved block alone.
        saved = host.getState();
    }

    PluginHost restored;
    ASSERT_TRUE (restored.isLoaded());
    // An empty save fails here rather than as a wrong value further down.
    ASSERT_GT (saved.getSize(), 0u);
    restored.setState (saved);
    EXPECT_EQ (restored.parameter (liveMode).getValue(), 1.0f);
    EXPECT_EQ (restored.parameterText (liveMode), "on");
}
