/*
 * Checks that the editor builds exactly the rows of the full layout or the live layout, in build
 * order. For each control it compares the slider's bounds, style, drag sensitivity and property
 * flags, the placement and justification of its labels, and the stacking order of the three
 * children. Other tests check which layout the raw liveMode value selects, that a change to it is
 * only applied when the pending update is delivered, that several changes before one delivery
 * cause a single rebuild, and that the processor creates this editor.
 */
#include "helpers/ChannelAudioProcessorEditorInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The order of these values indexes shapes[], so it must stay in step with that array.
enum class Shape { square, hBar, vBar };

struct ExpectedControl
{
    const char* id;
    Shape shape;
    int x, y;
    // This is compared with the slider's mouse drag sensitivity, the pixel distance of a
    // full-range drag.
    int dragDistance;
    // These two flags are checked only by whether the slider's properties contain the key, not by
    // its value.
    bool isBipolar;
    bool isBool;
};

// Slider positions, drag distances and properties of the two layouts, in build order.
const ExpectedControl fullLayout[] = {
    { "fxLoopMix", Shape::vBar, 60, 60, 525, false, false },
    { "fxLoopSendDB", Shape::square, 120, 60, 300, true, false },
    { "fxLoopReturnDB", Shape::square, 120, 170, 300, true, false },
    { "fxLoopPosition", Shape::square, 120, 280, 20, false, true },
    { "width", Shape::square, 230, 60, 150, false, false },
    { "pan", Shape::square, 230, 170, 300, true, false },
    { "stereoOrder", Shape::square, 230, 280, 20, false, true },
    { "hpFreq", Shape::vBar, 340, 60, 525, false, false },
    { "lpFreq", Shape::vBar, 400, 60, 525, false, false },
    { "eqFreq", Shape::vBar, 460, 60, 525, false, false },
    { "eqPeakDB", Shape::square, 520, 60, 300, true, false },
    { "eqTiltDB", Shape::square, 520, 170, 300, true, false },
    { "eqPosition", Shape::square, 520, 280, 300, true, false },
    { "eqQ", Shape::square, 520, 390, 150, false, false },
    { "hpQ", Shape::square, 520, 500, 150, false, false },
    { "lpQ", Shape::square, 520, 610, 150, false, false },
    { "dynDriveDB", Shape::vBar, 630, 60, 525, false, false },
    { "dynThreshold", Shape::vBar, 690, 60, 525, false, false },
    { "dynAttackTime", Shape::hBar, 750, 60, 262, false, false },
    { "dynReleaseTime", Shape::hBar, 750, 110, 262, false, false },
    { "dynCompensation", Shape::hBar, 750, 160, 262, false, false },
    { "dynAdaptability", Shape::hBar, 750, 210, 262, false, false },
    { "dynCrossover1", Shape::hBar, 750, 280, 262, false, false },
    { "dynCrossover2", Shape::hBar, 750, 330, 262, false, false },
    { "dynLowCompPower", Shape::hBar, 750, 400, 262, false, false },
    { "dynHighCompPower", Shape::hBar, 750, 450, 262, false, false },
    { "dynLowCompOffset", Shape::hBar, 750, 520, 262, false, false },
    { "dynHighCompOffset", Shape::hBar, 750, 570, 262, false, false },
    { "dynResponsePower", Shape::hBar, 750, 640, 262, false, false },
    { "dynLowerThreshold", Shape::square, 1070, 60, 150, false, false },
    { "dynThreshold2", Shape::square, 1070, 170, 150, false, false },
    { "dynRatio", Shape::square, 1070, 280, 150, false, false },
    { "dynTransientTime", Shape::square, 1070, 390, 150, false, false },
    { "dynSagTime", Shape::square, 1070, 500, 150, false, false },
    { "dynMakeupDB", Shape::square, 1070, 610, 300, true, false },
    { "dynKneeDB", Shape::square, 1140, 60, 150, false, false },
    { "dynNegMix", Shape::square, 1140, 170, 150, false, false },
    { "dynVariMuMult", Shape::square, 1140, 280, 150, false, false },
    { "dynSmoothTime", Shape::square, 1140, 390, 150, false, false },
    { "dynSlew", Shape::square, 1140, 500, 150, false, false },
    { "dynMix", Shape::square, 1140, 610, 150, false, false },
    { "filterAndDynByp", Shape::square, 1250, 60, 20, false, true },
    { "outputDB", Shape::square, 1250, 170, 300, true, false },
    { "polarity", Shape::square, 1250, 280, 20, false, true },
    { "dynBandLink", Shape::square, 1250, 390, 150, false, false },
    { "dynStereoLink", Shape::square, 1250, 500, 150, false, false },
    { "liveMode", Shape::square, 1250, 610, 20, false, true },
    { "volumeLinear", Shape::vBar, 1320, 60, 525, false, false },
};

const ExpectedControl liveLayout[] = {
    { "fxLoopMix", Shape::vBar, 60, 60, 525, false, false },
    { "hpFreq", Shape::vBar, 120, 60, 525, false, false },
    { "lpFreq", Shape::vBar, 180, 60, 525, false, false },
    { "volumeLinear", Shape::vBar, 240, 60, 525, false, false },
    { "liveMode", Shape::square, 300, 60, 20, false, true },
};

// Describes one shape: the slider size and style, and each label's box and text justification.
struct ShapeGeometry
{
    int width, height;
    juce::Slider::SliderStyle style;
    juce::Rectangle<int> nameBox; // relative to the slider's top-left corner
    juce::Justification nameJustification;
    // Like nameBox, this box is relative to the slider's top-left corner.
    juce::Rectangle<int> valueBox;
    juce::Justification valueJustification;
};

// A square's or vertical bar's name stands centred above it and its value centred
// below it; a horizontal bar has its name above its left end, its value above its right end.
const ShapeGeometry shapes[] = {
    { 50, 50, juce::Slider::LinearBarVertical, { 0, -20, 50, 50 }, juce::Justification::centredTop, { 0, 20, 50, 50 }, juce::Justification::centredBottom },
    { 300, 20, juce::Slider::LinearBar, { 0, -20, 150, 30 }, juce::Justification::topLeft, { 0, -20, 300, 20 }, juce::Justification::topRight },
    { 40, 600, juce::Slider::LinearBarVertical, { 0, -20, 40, 600 }, juce::Justification::centredTop, { 0, 20, 40, 600 }, juce::Justification::centredBottom },
};

/** Checks one built control against its row: slider, labels and their stacking. */
void expectControl (const ChannelAudioProcessorEditor& editor, const ParameterControl& control, const ExpectedControl& row)
{
    SCOPED_TRACE (row.id);
    // An ASSERT here only leaves this helper, so the rows that follow are still checked.
    ASSERT_EQ (control.parameterID, row.id);
    ASSERT_NE (control.slider, nullptr);

    const auto& slider = *control.slider;
    const auto& nameLabel = *control.nameLabel;
    const auto& valueLabel = *control.valueLabel;
    // A vertical bar at (60, 60) gets a slider at (60, 60, 40, 600), a name box at (60, 40, 40,
    // 600) and a value box at (60, 80, 40, 600).
    const auto& shape = shapes[static_cast<size_t> (row.shape)];
    const juce::Point<int> origin (row.x, row.y);
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (row.x, row.y, shape.width, shape.height));
    EXPECT_EQ (slider.getSliderStyle(), shape.style);
    EXPECT_EQ (nameLabel.getBounds(), shape.nameBox + origin);
    EXPECT_EQ (nameLabel.getJustificationType(), shape.nameJustification);
    EXPECT_EQ (valueLabel.getBounds(), shape.valueBox + origin);
    EXPECT_EQ (valueLabel.getJustificationType(), shape.valueJustification);

    EXPECT_EQ (slider.getMouseDragSensitivity(), row.dragDistance);
    EXPECT_EQ (slider.getProperties().contains ("isBipolar"), row.isBipolar);
    EXPECT_EQ (slider.getProperties().contains ("isBool"), row.isBool);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (slider.getSliderSnapsToMousePosition());

    EXPECT_EQ (nameLabel.getText(), control.name);
    for (const auto* label : { &nameLabel, &valueLabel })
    {
        // Both start as true, so the check fails if the getter leaves them unset.
        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }

    // Labels lie below their slider, so the slider takes every click on it.
    EXPECT_EQ (slider.getParentComponent(), &editor);
    EXPECT_GT (editor.getIndexOfChildComponent (&slider), editor.getIndexOfChildComponent (&valueLabel));
    // A horizontal bar's name and value boxes overlap, and the value label is the one in front.
    EXPECT_GT (editor.getIndexOfChildComponent (&valueLabel), editor.getIndexOfChildComponent (&nameLabel));
}

// n is deduced from the array, so the count of controls expected comes from the table itself.
template <size_t n>
void expectLayout (ChannelAudioProcessorEditor& editor, const ExpectedControl (&rows)[n], int width)
{
    ChannelAudioProcessorEditorInspector inspector (editor);
    EXPECT_EQ (editor.getWidth(), width);
    EXPECT_EQ (editor.getHeight(), 720);
    // If the count differs, this stops the test before the loop can index past either list.
    ASSERT_EQ (inspector.visibleControls().size(), n);
    for (size_t i = 0; i < n; ++i)
        expectControl (editor, *inspector.visibleControls()[i], rows[i]);

    // Three components per shown control and nothing else.
    EXPECT_EQ (editor.getNumChildComponents(), static_cast<int> (3 * n));
}

// A SafePointer becomes null once its slider is deleted; an empty list counts as all alive, and
// also as none alive.
bool allAlive (const std::vector<juce::Component::SafePointer<juce::Slider>>& sliders)
{
    return std::all_of (sliders.begin(), sliders.end(), [] (const auto& s) { return s != nullptr; });
}

bool noneAlive (const std::vector<juce::Component::SafePointer<juce::Slider>>& sliders)
{
    return std::none_of (sliders.begin(), sliders.end(), [] (const auto& s) { return s != nullptr; });
}
} // namespace

// The 48 rows give 144 child components.
TEST (EditorLayout, FullLayoutPlacesAll48Controls)
{
    ChannelAudioProcessor processor;
    ChannelAudioProcessorEditor editor (processor);
    expectLayout (editor, fullLayout, 1420);
}

TEST (EditorLayout, LiveLayoutPlacesFiveControls)
{
    ChannelAudioProcessor processor;
    // The value is set before the editor exists, so the constructor builds the live layout
    // directly.
    setNormalisedParameter (processor, "liveMode", 1.0f);
    ChannelAudioProcessorEditor editor (processor);
    expectLayout (editor, liveLayout, 410);
}

TEST (EditorLayout, AnyLiveModeValueButZeroSelectsTheLiveLayout)
{
    struct Case { float rawValue; int width; juce::Colour background; };
    // NaN is not equal to zero, so it also selects the live layout.
    const Case cases[] = {
        { 0.0f, 1420, juce::Colour (0xff2d6ae0u) },
        { 1.0f, 410, juce::Colours::black },
        { std::numeric_limits<float>::quiet_NaN(), 410, juce::Colours::black },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rawValue);
        ChannelAudioProcessor processor;
        // The raw value is written straight into liveModeValue, without going through the
        // parameter.
        processor.liveModeValue->store (c.rawValue);
        ChannelAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (ChannelAudioProcessorEditorInspector (editor).backgroundColour(), c.background);
    }
}

TEST (EditorLayout, LiveModeChangeSwitchesTheLayoutOnTheNextUpdate)
{
    ChannelAudioProcessor processor;
    ChannelAudioProcessorEditor editor (processor);
    ChannelAudioProcessorEditorInspector inspector (editor);

    setNormalisedParameter (processor, "liveMode", 1.0f);
    // Right after the change the old layout remains; only the pending update switches it.
    EXPECT_EQ (editor.getWidth(), 1420) << "the layout changes only when the update is delivered";
    ASSERT_TRUE (inspector.isUpdatePending());
    inspector.deliverUpdate();
    expectLayout (editor, liveLayout, 410);

    setNormalisedParameter (processor, "liveMode", 0.0f);
    inspector.deliverUpdate();
    expectLayout (editor, fullLayout, 1420);
}

TEST (EditorLayout, LiveModeOnAndOffBeforeDeliveryRebuildsOnce)
{
    ChannelAudioProcessor processor;
    ChannelAudioProcessorEditor editor (processor);
    ChannelAudioProcessorEditorInspector inspector (editor);
    const auto original = inspector.watchShownSliders();

    setNormalisedParameter (processor, "liveMode", 1.0f);
    setNormalisedParameter (processor, "liveMode", 0.0f);
    inspector.deliverUpdate();

    // Rebuilt, to the layout of the value current at delivery...
    EXPECT_TRUE (noneAlive (original));
    expectLayout (editor, fullLayout, 1420);

    // ...and only once: nothing is left for a further update to rebuild.
    EXPECT_FALSE (inspector.isUpdatePending());
    // An update for a change other than liveMode must leave these sliders in place.
    const auto rebuilt = inspector.watchShownSliders();
    setNormalisedParameter (processor, "pan", 0.2f);
    inspector.deliverUpdate();
    EXPECT_TRUE (allAlive (rebuilt));
}

TEST (EditorLayout, CreateEditorBuildsTheQuenfoldWindow)
{
    ChannelAudioProcessor processor;
    // The unique_ptr owns the editor, and resetting it deletes the editor, which must also clear
    // the processor's active editor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<ChannelAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
