#include "helpers/ChannelAudioProcessorEditorInspector.h"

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

TEST (EditorLabels, ValueLabelsShowTheParameterTextsInBothLayouts)
{
    for (const auto liveMode : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (liveMode);
        ChannelAudioProcessor processor;
        setNormalisedParameter (processor, "liveMode", liveMode);
        ChannelAudioProcessorEditor editor (processor);
        ChannelAudioProcessorEditorInspector inspector (editor);
        expectAllLabelsFollowTheirParameters (processor, editor);

        // A burst of changes costs one update, which brings every label up to date.
        juce::Random random (42);
        for (const auto& [id, pointer] : ChannelAudioProcessor::rawValuePointers)
            if (juce::String (id) != "liveMode")
                setNormalisedParameter (processor, id, random.nextFloat());
        inspector.deliverUpdate();
        EXPECT_FALSE (inspector.isUpdatePending());
        expectAllLabelsFollowTheirParameters (processor, editor);
    }
}

TEST (EditorLabels, LinkedTextFollowsTheParameterItDependsOn)
{
    // The negator threshold is shown relative to the main threshold, so moving
    // "thrsh" alone must change the "+ negator" label on the next update.
    ChannelAudioProcessor processor;
    ChannelAudioProcessorEditor editor (processor);
    ChannelAudioProcessorEditorInspector inspector (editor);

    const auto before = shownValue (editor, "dynThreshold2");
    setNormalisedParameter (processor, "dynThreshold", 0.9f);
    inspector.deliverUpdate();

    EXPECT_NE (shownValue (editor, "dynThreshold2"), before);
    EXPECT_EQ (shownValue (editor, "dynThreshold2"),
               processor.parameters.getParameter ("dynThreshold2")->getCurrentValueAsText());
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
