/*
 * Checks that a state saved from one hosted instance and loaded into a second makes the second
 * show exactly the texts the first shows. textsOf turns a host into one "name: text" line per
 * parameter, so a whole view compares in one expectation. The edits are chosen so the fresh and
 * edited views differ, and re-saving the loaded state must give back the same bytes.
 */
#include "helpers/MessagePump.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray textsOf (const PluginHost& host)
{
    juce::StringArray texts;

    for (int i = 0; i < host.getNumParameters(); ++i)
        texts.add (host.parameter (i).getName (100) + ": " + host.parameterText (i));

    return texts;
}
} // namespace

// A host stores one instance's settings with its document and gives them to another.
TEST (SavedStateInHost, SecondInstanceShowsTheSameTextsAfterLoading)
{
    PluginHost first;
    PluginHost second;
    ASSERT_TRUE (first.isLoaded());
    ASSERT_TRUE (second.isLoaded());

    const std::pair<const char*, float> edits[] {
        { "position", 1.0f }, { "polarity", 1.0f },  { "order", 1.0f },    { "live mode", 1.0f },
        { "xover 1", 0.0f },  { "slew", 0.8f },      { "width", 0.25f },   { "hp", 0.3f },
        { "eq peak", 0.2f },  { "attack", 0.65f },   { "output", 0.55f },  { "low-comp detection power", 0.75f },
    };

    for (const auto& [name, normalised] : edits)
        first.parameterNamed (name).setValueNotifyingHost (normalised);

    deliverPendingMessages();
    const auto fresh = textsOf (second);
    const auto edited = textsOf (first);
    // Without a visible difference here, the equality checks after loading would pass even if
    // loading did nothing.
    ASSERT_NE (edited, fresh);
    EXPECT_EQ (first.parameterNamed ("xover 1").getCurrentValueAsText(), "off");

    const auto state = first.getState();
    second.setState (state);
    deliverPendingMessages();

    EXPECT_EQ (textsOf (second), edited);
    EXPECT_EQ (textsOf (first), edited);
    EXPECT_EQ (second.getState(), state);
}
