#include "helpers/ChannelAudioProcessorEditorInspector.h"
#include "helpers/ParameterAccess.h"

#include <gtest/gtest.h>

namespace
{
juce::String shownValue (ChannelAudioProcessorEditor& editor, const juce::String& id)
{
    auto* control = ChannelAudioProcessorEditorInspector (editor).findVisibleControl (id);
    return control != nullptr ? control->valueLabel->getText() : juce::String ("<not shown>");
}

/** Every shown value label carries its parameter's own text. */
void expectAllLabelsFollowTheirParameters (ChannelAudioProcessor& processor, ChannelAudioProcessorEditor& editor)
{
    for (auto* control : ChannelAudioProcessorEditorInspector (editor).visibleControls())
    {
        SCOPED_TRACE (control->parameterID);
        const auto expected = processor.parameters.getParameter (control->parameterID)->getCurrentValueAsText();
        EXPECT_EQ (control->valueLabel->getText(), expected);
        EXPECT_NE (control->valueLabel->getText(), "ERROR");
    }
}
} // namespace

TEST (EditorLabels, EveryChangeRefreshesTheLabelsWithoutARebuild)
{
    for (const auto liveMode : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (liveMode);
        ChannelAudioProcessor processor;
        setNormalisedParameter (processor, "liveMode", liveMode);
        ChannelAudioProcessorEditor editor (processor);
        ChannelAudioProcessorEditorInspector inspector (editor);
        const auto sliders = inspector.watchShownSliders();
        expectAllLabelsFollowTheirParameters (processor, editor);

        // Every parameter but "liveMode", shown or not, each followed by its update.
        for (const auto& [id, pointer] : ChannelAudioProcessor::rawValuePointers)
        {
            if (juce::String (id) == "liveMode")
                continue;
            setNormalisedParameter (processor, id, 0.75f);
            EXPECT_TRUE (inspector.isUpdatePending()) << id;
            inspector.deliverUpdate();
            expectAllLabelsFollowTheirParameters (processor, editor);
        }

        // A burst of changes costs one update, which brings every label up to date.
        juce::Random random (42);
        for (const auto& [id, pointer] : ChannelAudioProcessor::rawValuePointers)
            if (juce::String (id) != "liveMode")
                setNormalisedParameter (processor, id, random.nextFloat());
        inspector.deliverUpdate();
        EXPECT_FALSE (inspector.isUpdatePending());
        expectAllLabelsFollowTheirParameters (processor, editor);

        // Nothing was rebuilt; the sliders followed through their attachments.
        for (const auto& slider : sliders)
            ASSERT_NE (slider, nullptr);
        auto* volume = inspector.findVisibleControl ("volumeLinear");
        EXPECT_DOUBLE_EQ (volume->slider->getValue(), processor.volumeLinearValue->load());
    }
}

TEST (EditorLabels, LinkedTextsFollowTheParametersTheyDependOn)
{
    // The negator threshold is shown relative to the main threshold and the
    // attack per band, so moving "thrsh" or "xover 1" alone changes another
    // control's label on the next update.
    ChannelAudioProcessor processor;
    const ParameterAccess parameters (processor);
    ChannelAudioProcessorEditor editor (processor);
    ChannelAudioProcessorEditorInspector inspector (editor);

    EXPECT_EQ (shownValue (editor, "pan"), "centered");
    EXPECT_EQ (shownValue (editor, "fxLoopPosition"), "input");
    EXPECT_EQ (shownValue (editor, "dynThreshold2"), "-12.6 db");
    EXPECT_EQ (shownValue (editor, "dynAttackTime"), "20 / 19 / 10 ms");

    parameters.set ("dynThreshold", -30.0f);
    inspector.deliverUpdate();
    EXPECT_EQ (shownValue (editor, "dynThreshold2"), "-21.0 db");

    parameters.set ("dynCrossover1", 20.0f); // off: one band fewer
    inspector.deliverUpdate();
    EXPECT_EQ (shownValue (editor, "dynAttackTime"), "19 / 10 ms");
    expectAllLabelsFollowTheirParameters (processor, editor);
}

TEST (EditorLabels, NameLabelHighlightsAParameterAwayFromItsDefault)
{
    struct Case
    {
        float liveMode;
        float offset; // from the default, normalised
        juce::Colour text;
        juce::Colour background;
    };

    const auto white = juce::Colour (0xffffffffu);
    const auto black = juce::Colour (0xff000000u);
    const auto clear = juce::Colour (0x00000000u);
    const Case cases[] = {
        { 0.0f, 0.0f, white, clear },
        { 0.0f, 0.99e-6f, white, clear },                        // just inside the tolerance
        { 0.0f, 1.0e-6f, black, juce::Colour (0xffffff00u) },    // at it: black on yellow
        { 0.0f, 0.5f, black, juce::Colour (0xffffff00u) },
        { 1.0f, 0.0f, white, clear },
        { 1.0f, 0.99e-6f, white, clear },
        { 1.0f, 1.0e-6f, black, juce::Colour (0xff00ffffu) },    // black on cyan in the live scheme
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.liveMode) + " / " + juce::String (c.offset, 9));
        ChannelAudioProcessor processor;
        setNormalisedParameter (processor, "liveMode", c.liveMode);
        ChannelAudioProcessorEditor editor (processor);
        ChannelAudioProcessorEditorInspector inspector (editor);

        // "fxLoopMix" is shown in both layouts and its default sits at 0, where
        // these small offsets are exact.
        auto* parameter = processor.parameters.getParameter ("fxLoopMix");
        ASSERT_EQ (parameter->getDefaultValue(), 0.0f);
        setNormalisedParameter (processor, "fxLoopMix", c.offset);
        ASSERT_EQ (parameter->getValue(), c.offset);
        inspector.deliverUpdate();

        const auto& nameLabel = *inspector.findVisibleControl ("fxLoopMix")->nameLabel;
        EXPECT_EQ (nameLabel.findColour (juce::Label::textColourId), c.text);
        EXPECT_EQ (nameLabel.findColour (juce::Label::backgroundColourId), c.background);

        // Value labels never change colour; a parameter back at its default loses its highlight.
        const auto& valueLabel = *inspector.findVisibleControl ("fxLoopMix")->valueLabel;
        EXPECT_EQ (valueLabel.findColour (juce::Label::textColourId), white);
        setNormalisedParameter (processor, "fxLoopMix", 0.0f);
        inspector.deliverUpdate();
        EXPECT_EQ (nameLabel.findColour (juce::Label::textColourId), white);
        EXPECT_EQ (nameLabel.findColour (juce::Label::backgroundColourId), clear);
    }
}
