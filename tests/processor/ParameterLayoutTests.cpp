/*
 * Pins down the processor's parameter layout against the expectedParameters table: host order,
 * IDs, names, ranges, defaults and the curve of each mapping. The tests then check how the
 * parameter tree groups the parameters and the raw value pointers the processor keeps for each
 * one. rawValueOf resolves an ID through the processor's static rawValuePointers list, and
 * requireRawParameterValue is checked for refusing an unknown ID. Each test builds its own
 * processor, so the defaults are read before anything changes.
 */
#include "helpers/ParameterAccess.h"
#include "processor/ChannelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

namespace
{
// onOff entries must be juce::AudioParameterBool and skip the continuous-only checks of interval
// and halfway value; continuous entries must be juce::AudioParameterFloat.
enum class Kind
{
    continuous,
    onOff
};

struct ExpectedParameter
{
    const char* id;
    const char* name;
    // Compared as a string with the ID of the group that holds the parameter. Only liveMode has
    // nullptr, and it sits directly at the top of the tree.
    const char* group; // nullptr: outside every group
    Kind kind;
    float start;
    float end;
    // In the parameter's own units, compared with the processor's raw atomic value.
    float defaultValue;
    // Where defaultValue sits between 0 and 1. For example, dynThreshold's -18 in -42…-1 gives
    // (-18 + 42) / 41 = 0.5853659, and dynRatio's 2 in a logarithmic 1…16 gives 0.25.
    float normalisedDefault;
    // Linear ranges give the midpoint, such as -21.5 for dynThreshold. Logarithmic ones give the
    // geometric mean, such as sqrt(20 × 20000) = 632.4555 for the frequencies or sqrt(16) = 4 for
    // dynRatio. Not checked for onOff entries.
    float valueHalfway; // the value at normalised position 0.5 (shows the mapping's curve)
};

// In the order the host lists them.
const ExpectedParameter expectedParameters[] = {
        { "fxLoopMix", "fxloop", "fxloop", Kind::continuous, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f },
        { "fxLoopSendDB", "send", "fxloop", Kind::continuous, -24.0f, 24.0f, 0.0f, 0.5f, 0.0f },
        { "fxLoopReturnDB", "return", "fxloop", Kind::continuous, -24.0f, 24.0f, 0.0f, 0.5f, 0.0f },
        { "fxLoopPosition", "position", "fxloop", Kind::onOff, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f },
        { "width", "width", "stereo", Kind::continuous, 0.0f, 1.0f, 1.0f, 1.0f, 0.5f },
        { "pan", "pan", "stereo", Kind::continuous, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f },
        { "stereoOrder", "order", "stereo", Kind::onOff, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f },
        { "hpFreq", "hp", "filter", Kind::continuous, 20.0f, 20000.0f, 20.0f, 0.0f, 632.4555f },
        { "hpQ", "hp q", "filter", Kind::continuous, 0.7f, 22.4f, 0.7f, 0.0f, 3.959798f },
        { "lpFreq", "lp", "filter", Kind::continuous, 20.0f, 20000.0f, 20000.0f, 1.0f, 632.4555f },
        { "lpQ", "lp q", "filter", Kind::continuous, 0.7f, 22.4f, 0.7f, 0.0f, 3.959798f },
        { "eqFreq", "eq", "eq", Kind::continuous, 20.0f, 20000.0f, 1400.0f, 0.6150327f, 632.4555f },
        { "eqQ", "eq q", "eq", Kind::continuous, 0.3f, 4.0f, 0.6f, 0.2675968f, 1.095445f },
        { "eqPeakDB", "eq peak", "eq", Kind::continuous, -18.0f, 18.0f, 0.0f, 0.5f, 0.0f },
        { "eqTiltDB", "eq tilt", "eq", Kind::continuous, -18.0f, 18.0f, 0.0f, 0.5f, 0.0f },
        { "eqPosition", "eq pos", "eq", Kind::continuous, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f },
        { "dynBandLink", "band link", "dyn", Kind::continuous, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f },
        { "dynStereoLink", "stereo link", "dyn", Kind::continuous, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f },
        { "dynDriveDB", "drive", "dyn", Kind::continuous, -18.0f, 18.0f, 0.0f, 0.5f, 0.0f },
        { "dynThreshold", "thrsh", "dyn", Kind::continuous, -42.0f, -1.0f, -18.0f, 0.5853659f, -21.5f },
        { "dynLowerThreshold", "thrsh low", "dyn", Kind::continuous, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f },
        { "dynThreshold2", "+ negator", "dyn", Kind::continuous, 0.0f, 1.0f, 0.6f, 0.6f, 0.5f },
        { "dynNegMix", "|| negator", "dyn", Kind::continuous, 0.0f, 1.0f, 0.4f, 0.4f, 0.5f },
        { "dynRatio", "ratio", "dyn", Kind::continuous, 1.0f, 16.0f, 2.0f, 0.25f, 4.0f },
        { "dynVariMuMult", "vari-mu", "dyn", Kind::continuous, 1.0f, 8.0f, 1.0f, 0.0f, 4.5f },
        { "dynTransientTime", "transient", "dyn", Kind::continuous, 0.015625f, 16.0f, 0.125f, 0.3f, 0.5f },
        { "dynAttackTime", "attack", "dyn", Kind::continuous, 0.125f, 4096.0f, 10.0f, 0.4214619f, 22.62742f },
        { "dynReleaseTime", "release", "dyn", Kind::continuous, 0.125f, 4096.0f, 100.0f, 0.6429237f, 22.62742f },
        { "dynSlew", "slew", "dyn", Kind::continuous, 0.0001f, 0.9999f, 0.5f, 0.07524746f, 0.9900005f },
        { "dynCompensation", "compensation", "dyn", Kind::continuous, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f },
        { "dynAdaptability", "adaptability", "dyn", Kind::continuous, 1.0f, 16.0f, 2.0f, 0.25f, 4.0f },
        { "dynCrossover1", "xover 1", "dyn", Kind::continuous, 20.0f, 20000.0f, 100.0f, 0.23299f, 632.4555f },
        { "dynCrossover2", "xover 2", "dyn", Kind::continuous, 20.0f, 20000.0f, 1400.0f, 0.6150327f, 632.4555f },
        { "dynLowCompPower", "low-comp detection power", "dyn", Kind::continuous, 0.25f, 4.0f, 0.5f, 0.25f, 1.0f },
        { "dynHighCompPower", "high-comp detection power", "dyn", Kind::continuous, 0.25f, 4.0f, 4.0f, 1.0f, 1.0f },
        { "dynLowCompOffset", "low-comp offset", "dyn", Kind::continuous, 0.0f, 1.0f, 1.0f, 1.0f, 0.5f },
        { "dynHighCompOffset", "high-comp offset", "dyn", Kind::continuous, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f },
        { "dynResponsePower", "response power", "dyn", Kind::continuous, 0.25f, 4.0f, 0.5f, 0.25f, 1.0f },
        { "dynKneeDB", "knee", "dyn", Kind::continuous, 0.0f, 42.0f, 18.0f, 0.4285714f, 21.0f },
        { "dynSmoothTime", "smooth", "dyn", Kind::continuous, 1.0f, 128.0f, 3.0f, 0.2264232f, 11.31371f },
        { "dynSagTime", "sag", "dyn", Kind::continuous, 1.0f, 8192.0f, 512.0f, 0.6923077f, 90.50967f },
        { "dynMakeupDB", "makeup", "dyn", Kind::continuous, -30.0f, 30.0f, 0.0f, 0.5f, 0.0f },
        { "dynMix", "mix", "dyn", Kind::continuous, 0.0f, 1.0f, 1.0f, 1.0f, 0.5f },
        { "filterAndDynByp", "eq + dyn", "master", Kind::onOff, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f },
        { "volumeLinear", "vol", "master", Kind::continuous, 0.0f, 1.0f, 1.0f, 1.0f, 0.5f },
        { "outputDB", "output", "master", Kind::continuous, -30.0f, 30.0f, 0.0f, 0.5f, 0.0f },
        { "polarity", "polarity", "master", Kind::onOff, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f },
        { "liveMode", "live mode", nullptr, Kind::onOff, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f },
};

struct ExpectedGroup
{
    const char* id;
    const char* name;
};

// The order must match the runs of group IDs in expectedParameters, because the group test walks
// both with one shared row counter.
const ExpectedGroup expectedGroups[] = {
    { "fxloop", "fx loop" }, { "stereo", "stereo" }, { "filter", "filter" }, { "eq", "eq" }, { "dyn", "dynamics" }, { "master", "master" },
};

/** Tolerance for a mapped value computed in float. */
float mappedTolerance (float expected) { return 1.0e-5f * std::abs (expected) + 1.0e-6f; }

// Finds the ID in the static table of (ID, pointer-to-member) pairs and reads that member of this
// processor. Returns nullptr when the ID is not listed, which the callers turn into a failure.
std::atomic<float>* rawValueOf (ChannelAudioProcessor& processor, const juce::String& id)
{
    for (const auto& [pointerId, pointer] : ChannelAudioProcessor::rawValuePointers)
        if (id == pointerId)
            return processor.*pointer;
    return nullptr;
}
} // namespace

TEST (ParameterLayout, EveryParameterInHostOrderWithItsRangeAndDefault)
{
    ChannelAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expectedParameters)));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (juce::String (i) + " " + expected.id);

        // A parameter that is not ranged ends the whole test here, since every later check needs
        // its range.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getName (1024), expected.name);
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        if (expected.kind == Kind::onOff)
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
        else
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        // Skew stays at 1 and is not symmetric, so any curve shown by valueHalfway has to come
        // from the range's own conversion functions, not from the skew factor.
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);

        // Both values are normalised; a fresh processor's current value must equal its default.
        EXPECT_NEAR (ranged->getDefaultValue(), expected.normalisedDefault, 1.0e-6f);
        EXPECT_NEAR (ranged->getValue(), expected.normalisedDefault, 1.0e-6f);

        if (expected.kind == Kind::continuous)
        {
            EXPECT_EQ (range.interval, 0.0f);
            EXPECT_NEAR (range.convertFrom0to1 (0.5f), expected.valueHalfway, mappedTolerance (expected.valueHalfway));
        }

        // Unlike getValue, the raw value is in the parameter's own units.
        auto* raw = processor.parameters.getRawParameterValue (expected.id);
        ASSERT_NE (raw, nullptr);
        EXPECT_NEAR (raw->load(), expected.defaultValue, mappedTolerance (expected.defaultValue));
    }
}

TEST (ParameterLayout, SixGroupsInOrderThenLiveModeOnItsOwn)
{
    ChannelAudioProcessor processor;
    const auto& tree = processor.getParameterTree();
    const std::vector<const juce::AudioProcessorParameterGroup::AudioProcessorParameterNode*> top (tree.begin(), tree.end());
    ASSERT_EQ (top.size(), std::size (expectedGroups) + 1);

    // Counts parameters across the groups in tree order, so the groups' contents, put end to end,
    // must give the table's order.
    size_t row = 0;

    for (size_t g = 0; g < std::size (expectedGroups); ++g)
    {
        const auto* group = top[g]->getGroup();
        ASSERT_NE (group, nullptr) << g;
        EXPECT_EQ (group->getID(), expectedGroups[g].id);
        EXPECT_EQ (group->getName(), expectedGroups[g].name);
        EXPECT_EQ (group->getSeparator(), "|");
        EXPECT_TRUE (group->getSubgroups (false).isEmpty()) << group->getID();

        for (const auto* p : group->getParameters (false))
        {
            ASSERT_LT (row, std::size (expectedParameters));
            EXPECT_EQ (group->getID(), expectedParameters[row].group) << expectedParameters[row].id;
            EXPECT_EQ (dynamic_cast<const juce::RangedAudioParameter*> (p)->getParameterID(), expectedParameters[row].id);
            ++row;
        }
    }

    // getParameter gives nullptr for a group node, so this fails unless the last top-level node is
    // a parameter.
    const auto* liveMode = dynamic_cast<const juce::RangedAudioParameter*> (top.back()->getParameter());
    ASSERT_NE (liveMode, nullptr);
    EXPECT_EQ (liveMode->getParameterID(), "liveMode");
    // Every table row except liveMode must have been found inside a group.
    EXPECT_EQ (row + 1, std::size (expectedParameters));
}

TEST (ParameterLayout, RawValuePointersAreDistinctAndHoldTheDefaults)
{
    ChannelAudioProcessor processor;
    std::set<const std::atomic<float>*> seen;

    for (const auto& expected : expectedParameters)
    {
        auto* pointer = rawValueOf (processor, expected.id);
        ASSERT_NE (pointer, nullptr) << expected.id;
        EXPECT_EQ (pointer, processor.parameters.getRawParameterValue (expected.id)) << expected.id;
        EXPECT_TRUE (seen.insert (pointer).second) << expected.id << " shares its pointer";
        EXPECT_NEAR (pointer->load(), expected.defaultValue, mappedTolerance (expected.defaultValue)) << expected.id;

        // Exactly the default as the range maps it to a position and back.
        const auto& range = processor.parameters.getParameter (expected.id)->getNormalisableRange();
        // Compared exactly, not with mappedTolerance. The stored value is the default after
        // convertTo0to1 and then convertFrom0to1, which can differ from the literal default by
        // float rounding.
        EXPECT_EQ (pointer->load(), range.convertFrom0to1 (range.convertTo0to1 (expected.defaultValue))) << expected.id;
    }

    // Every lookup gave a distinct pointer, so equal sizes mean the pointer table lists no ID
    // outside expectedParameters.
    EXPECT_EQ (seen.size(), std::size (ChannelAudioProcessor::rawValuePointers));
}

TEST (ParameterLayout, RawValuePointersFollowTheLiveValue)
{
    ChannelAudioProcessor processor;
    // Set in the parameter's own units; the member pointer shows the new value at once.
    ParameterAccess (processor).set ("dynThreshold", -30.0f);
    EXPECT_FLOAT_EQ (processor.dynThresholdValue->load(), -30.0f);
}

TEST (ParameterLayout, MisspeltIdFailsLoudly)
{
    ChannelAudioProcessor processor;
    // Any exception derived from std::logic_error passes. The correctly spelt ID must give the
    // very pointer the processor stores in its member.
    EXPECT_THROW (ChannelAudioProcessor::requireRawParameterValue (processor.parameters, "dynTreshold"), std::logic_error);
    EXPECT_EQ (ChannelAudioProcessor::requireRawParameterValue (processor.parameters, "dynThreshold"), processor.dynThresholdValue);
}
