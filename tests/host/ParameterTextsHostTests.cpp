#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>

// What a host shows in its generic view and automation lanes, and what it sets
// when a user types into them, through the built bundle's edit controller.

namespace
{
struct HostedTextsTest : public ::testing::Test
{
    void SetUp() override { ASSERT_TRUE (host.isLoaded()); }

    /** The host's view of a parameter, found by the name it shows. */
    juce::AudioProcessorParameter& parameter (const juce::String& name) const { return host.parameterNamed (name); }

    PluginHost host;
};
} // namespace

TEST_F (HostedTextsTest, ParametersShowTheirTexts)
{
    const struct
    {
        const char* name;
        float position;
        const char* text;
    } shown[] = {
        { "eq", 0.0f, "20 hz" },
        { "eq", 1.0f, "20.0 khz" },
        { "pan", 0.25f, "50% left" },
        { "pan", 0.5f, "centered" },
        { "vol", 0.0f, "-80.0 db" },
        { "eq pos", 0.125f, "12 / 88" },
        { "ratio", 0.25f, "2.0 : 1.0" },
        { "|| negator", 0.0f, "off" },
        { "xover 1", 0.0f, "off" },
        { "slew", 1.0f, "99.99%" },
        { "position", 1.0f, "pre-vol" },
        { "live mode", 0.0f, "off" },
    };

    for (const auto& s : shown)
    {
        SCOPED_TRACE (std::string (s.name) + ": " + s.text);
        EXPECT_EQ (parameter (s.name).getText (s.position, 128), s.text);
    }

    // The texts that depend on other parameters, at the defaults.
    EXPECT_EQ (parameter ("thrsh low").getCurrentValueAsText(), "off");
    EXPECT_EQ (parameter ("+ negator").getCurrentValueAsText(), "-12.6 db");
    EXPECT_EQ (parameter ("attack").getCurrentValueAsText(), "20 / 19 / 10 ms");
    EXPECT_EQ (parameter ("release").getCurrentValueAsText(), "199 / 187 / 100 ms");
}

TEST_F (HostedTextsTest, TypedTextsReadBackTheSameWay)
{
    const struct
    {
        const char* name;
        const char* typed;
        const char* shown; // the text of the value the typed text sets
    } typed[] = {
        { "hp", "1.4K", "1.4 khz" },
        { "pan", "50% LEFT", "50% left" },
        { "pan", "-50% left", "50% right" },
        { "vol", "-6.0 db", "-6.0 db" },
        { "eq pos", "12 / 88", "12 / 88" },
        { "compensation", "2%", "2%" },
        { "attack", "199 / 187 / 100 ms", "199 / 187 / 100 ms" },
        { "xover 2", "off", "off" },
        { "thrsh", "-30", "-30.0 db" },
    };

    for (const auto& t : typed)
    {
        SCOPED_TRACE (std::string (t.name) + ": " + t.typed);
        auto& p = parameter (t.name);
        EXPECT_EQ (p.getText (p.getValueForText (t.typed), 128), t.shown);
    }

    // The floor's text is silence; the on/off parameters know "on" but not their other words.
    EXPECT_EQ (parameter ("vol").getValueForText ("-80.0 db"), 0.0f);
    EXPECT_EQ (parameter ("live mode").getValueForText ("on"), 1.0f);
    EXPECT_EQ (parameter ("polarity").getValueForText ("inverted"), 0.0f);

    // No typed text hands the plug-in a NaN or an infinity.
    for (const char* name : { "eq", "vol", "pan", "thrsh low", "+ negator", "attack", "slew" })
        for (const char* text : { "nan", "-inf", "1e999" })
        {
            const auto position = parameter (name).getValueForText (text);
            EXPECT_TRUE (std::isfinite (position)) << name << ": " << text;
            EXPECT_EQ (position, parameter (name).getValueForText ("")) << name << ": " << text;
        }
}

TEST_F (HostedTextsTest, LinkedTextsFollowAutomation)
{
    auto& attack = parameter ("attack");
    auto& negator = parameter ("+ negator");

    // Host automation switches the lower crossover off: one band fewer.
    parameter ("xover 1").setValue (0.0f);
    EXPECT_EQ (attack.getCurrentValueAsText(), "19 / 10 ms");

    parameter ("xover 2").setValue (1.0f);
    EXPECT_EQ (attack.getCurrentValueAsText(), "10 ms");

    // A lower threshold moves the negator's level with it.
    auto& threshold = parameter ("thrsh");
    threshold.setValue (threshold.getValueForText ("-30"));
    EXPECT_EQ (negator.getCurrentValueAsText(), "-21.0 db");
    EXPECT_NEAR (negator.getValueForText ("-21.0 db"), 0.6f, 1.0e-5f);
}
