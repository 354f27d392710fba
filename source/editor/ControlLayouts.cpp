// The editor's two layouts and the builder that places their controls column by
// column with a layout cursor.

#include "editor/ChannelAudioProcessorEditor.h"

#include "processor/ChannelAudioProcessor.h"

namespace
{
constexpr std::int32_t layoutMargin = 60; // around the controls, and the top of every column
constexpr std::int32_t columnGap = 20;    // between neighbouring columns
constexpr std::int32_t sectionGap = 40;   // added between sections of the full layout
constexpr std::int32_t groupGap = 20;     // added above a new group of bars
constexpr int editorHeight = 720;

/** One addParameterControl call of a layout. */
struct LayoutEntry
{
    ControlStyle style;
    ParameterControl ChannelAudioProcessorEditor::*control;
    const char* parameterID;
    bool isBipolar;
    bool startNewColumn;
    bool startNewGroup;
};
} // namespace

bool ChannelAudioProcessorEditor::isLiveModeSelected() const
{
    // Anything but exactly 0 (NaN too) selects the live layout.
    return ! (audioProcessor.parameters.getRawParameterValue ("liveMode")->load() == 0.0f);
}

void ChannelAudioProcessorEditor::applyColourScheme()
{
    const auto& scheme = isLiveModeSelected() ? liveColourScheme : standardColourScheme;

    backgroundColour = scheme.background;
    textColour = scheme.text;
    modifiedTextColour = scheme.modifiedText;
    modifiedBackgroundColour = scheme.modifiedBackground;
    lookAndFeel.sliderBackgroundColour = scheme.sliderBackground;
    lookAndFeel.sliderFillColour = scheme.sliderFill;
    lookAndFeel.sliderNegativeColour = scheme.sliderNegative;
}

void ChannelAudioProcessorEditor::rebuildControls()
{
    using E = ChannelAudioProcessorEditor;
    constexpr auto square = ControlStyle::square;
    constexpr auto hBar = ControlStyle::horizontalBar;
    constexpr auto vBar = ControlStyle::verticalBar;

    // Both layouts open with the effects-loop mix as a vertical bar.
    //                                                                      bipolar column group
    static const LayoutEntry fullLayout[] = {
        { square, &E::fxLoopSendDBControl, "fxLoopSendDB",                  true,  false, false },
        { square, &E::fxLoopReturnDBControl, "fxLoopReturnDB",              true,  false, false },
        { square, &E::fxLoopPositionControl, "fxLoopPosition",              false, false, false },
        { square, &E::widthControl, "width",                                false, true,  false },
        { square, &E::panControl, "pan",                                    true,  false, false },
        { square, &E::stereoOrderControl, "stereoOrder",                    false, false, false },
        { vBar, &E::hpFreqControl, "hpFreq",                                false, true,  false },
        { vBar, &E::lpFreqControl, "lpFreq",                                false, false, false },
        { vBar, &E::eqFreqControl, "eqFreq",                                false, false, false },
        { square, &E::eqPeakDBControl, "eqPeakDB",                          true,  false, false },
        { square, &E::eqTiltDBControl, "eqTiltDB",                          true,  false, false },
        { square, &E::eqPositionControl, "eqPosition",                      true,  false, false },
        { square, &E::eqQControl, "eqQ",                                    false, false, false },
        { square, &E::hpQControl, "hpQ",                                    false, false, false },
        { square, &E::lpQControl, "lpQ",                                    false, false, false },
        { vBar, &E::dynDriveDBControl, "dynDriveDB",                        false, true,  false },
        { vBar, &E::dynThresholdControl, "dynThreshold",                    false, false, false },
        { hBar, &E::dynAttackTimeControl, "dynAttackTime",                  false, false, false },
        { hBar, &E::dynReleaseTimeControl, "dynReleaseTime",                false, false, false },
        { hBar, &E::dynCompensationControl, "dynCompensation",              false, false, false },
        { hBar, &E::dynAdaptabilityControl, "dynAdaptability",              false, false, false },
        { hBar, &E::dynCrossover1Control, "dynCrossover1",                  false, false, true },
        { hBar, &E::dynCrossover2Control, "dynCrossover2",                  false, false, false },
        { hBar, &E::dynLowCompPowerControl, "dynLowCompPower",              false, false, true },
        { hBar, &E::dynHighCompPowerControl, "dynHighCompPower",            false, false, false },
        { hBar, &E::dynLowCompOffsetControl, "dynLowCompOffset",            false, false, true },
        { hBar, &E::dynHighCompOffsetControl, "dynHighCompOffset",          false, false, false },
        { hBar, &E::dynResponsePowerControl, "dynResponsePower",            false, false, true },
        { square, &E::dynLowerThresholdControl, "dynLowerThreshold",        false, false, true },
        { square, &E::dynThreshold2Control, "dynThreshold2",                false, false, false },
        { square, &E::dynRatioControl, "dynRatio",                          false, false, false },
        { square, &E::dynTransientTimeControl, "dynTransientTime",          false, false, false },
        { square, &E::dynSagTimeControl, "dynSagTime",                      false, false, false },
        { square, &E::dynMakeupDBControl, "dynMakeupDB",                    true,  false, false },
        { square, &E::dynKneeDBControl, "dynKneeDB",                        false, false, true },
        { square, &E::dynNegMixControl, "dynNegMix",                        false, false, false },
        { square, &E::dynVariMuMultControl, "dynVariMuMult",                false, false, false },
        { square, &E::dynSmoothTimeControl, "dynSmoothTime",                false, false, false },
        { square, &E::dynSlewControl, "dynSlew",                            false, false, false },
        { square, &E::dynMixControl, "dynMix",                              false, false, false },
        { square, &E::filterAndDynBypControl, "filterAndDynByp",            false, true,  false },
        { square, &E::outputDBControl, "outputDB",                          true,  false, false },
        { square, &E::polarityControl, "polarity",                          false, false, false },
        { square, &E::dynBandLinkControl, "dynBandLink",                    false, false, false },
        { square, &E::dynStereoLinkControl, "dynStereoLink",                false, false, false },
        { square, &E::liveModeControl, "liveMode",                          false, false, false },
        { vBar, &E::volumeLinearControl, "volumeLinear",                    false, false, false },
    };

    // What a performer needs on stage: the loop, the two filters, the volume
    // and the way back to the full layout.
    static const LayoutEntry liveLayout[] = {
        { vBar, &E::hpFreqControl, "hpFreq",                                false, false, false },
        { vBar, &E::lpFreqControl, "lpFreq",                                false, false, false },
        { vBar, &E::volumeLinearControl, "volumeLinear",                    false, false, false },
        { square, &E::liveModeControl, "liveMode",                          false, false, false },
    };

    for (auto* control : visibleControls)
        control->tearDown();
    visibleControls.clear();

    cursorX = layoutMargin;
    cursorY = layoutMargin;
    totalWidth = 2 * layoutMargin;
    previousStyle = ControlStyle::none;

    applyColourScheme();

    addParameterControl (vBar, fxLoopMixControl, "fxLoopMix", false, false, false);

    auto addAll = [this] (const auto& layout)
    {
        for (const auto& entry : layout)
            addParameterControl (entry.style, this->*(entry.control), entry.parameterID,
                                 entry.isBipolar, entry.startNewColumn, entry.startNewGroup);
    };

    if (isLiveModeSelected())
        addAll (liveLayout);
    else
        addAll (fullLayout);

    refreshValueLabels();
    setSize (totalWidth, editorHeight);
}

void ChannelAudioProcessorEditor::addParameterControl (ControlStyle style, ParameterControl& control, juce::String parameterID,
                                                       bool isBipolar, bool startNewColumn, bool startNewGroup)
{
    auto* parameter = audioProcessor.parameters.getParameter (parameterID);
    jassert (parameter != nullptr); // every id in the layouts is one of the 48

    control.tearDown(); // a rebuild replaces whatever the control still holds
    control.slider = std::make_unique<juce::Slider>();
    control.nameLabel = std::make_unique<juce::Label>();
    control.valueLabel = std::make_unique<juce::Label>();
    control.name = parameter->getName (99);
    control.parameterID = parameterID;
    control.attach (audioProcessor.parameters);

    const auto metrics = getControlStyleMetrics (style);
    const auto w = metrics.width;
    const auto h = metrics.height;
    const auto previousWidth = getControlStyleMetrics (previousStyle).widthAsPreviousStyle;

    // Place the control: below the previous one in its column, or at the top of
    // a new column. A change of shape always opens a column, and a vertical bar
    // always stands in a column of its own.
    if (style == previousStyle && style != ControlStyle::verticalBar && ! startNewColumn)
    {
        cursorY += metrics.rowStep + h;

        if (startNewGroup && style == ControlStyle::horizontalBar)
        {
            cursorY += groupGap;
        }
        else if (startNewGroup && style == ControlStyle::square)
        {
            cursorX += previousWidth + columnGap;
            cursorY = layoutMargin;
            totalWidth += w + columnGap;
        }
    }
    else
    {
        cursorX += previousWidth + columnGap;
        cursorY = layoutMargin;
        totalWidth += w + columnGap;

        if (previousStyle == ControlStyle::none)
        {
            cursorX = layoutMargin;
            totalWidth -= columnGap; // the first column adds only its width
        }
        else if (startNewColumn)
        {
            cursorX += sectionGap;
            totalWidth += sectionGap;
        }
    }
    previousStyle = style;

    const auto isBool = parameter->isBoolean();
    const auto isSquare = (w == h);
    const auto isHorizontal = (style == ControlStyle::horizontalBar);

    // A full drag for an on/off switch is a short flick; a bipolar cell gets twice
    // the travel of a plain one for its two halves; a bar's travel is its length
    // less one block.
    int dragDistance = 0;
    if (isBool)
        dragDistance = 20;
    else if (isSquare)
        dragDistance = (isBipolar ? 6 : 3) * w;
    else
    {
        const auto length = static_cast<float> (juce::jmax (w, h));
        dragDistance = static_cast<int> (length - 0.125f * length);
    }

    auto& slider = *control.slider;
    slider.setBounds (cursorX, cursorY, w, h);
    slider.setSliderStyle (w > h ? juce::Slider::LinearBar : juce::Slider::LinearBarVertical);
    slider.setMouseDragSensitivity (dragDistance);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setSliderSnapsToMousePosition (false);
    if (isBool)
        slider.getProperties().set ("isBool", true);
    if (isBipolar)
        slider.getProperties().set ("isBipolar", true);

    auto setUpLabel = [this, w, &metrics] (juce::Label& label, const juce::String& text, juce::Justification justification, int x, int y)
    {
        label.setText (text, juce::dontSendNotification);
        label.setTopLeftPosition (x, y);
        label.setSize (w, metrics.labelHeight);
        label.setFont (makeTextFont());
        label.setJustificationType (justification);
        label.setColour (juce::Label::textColourId, textColour);
        label.setInterceptsMouseClicks (false, false); // clicks go through to the slider
    };

    // A square's or vertical bar's name stands centred above it and its value
    // centred below it; a horizontal bar has its name above its left end and its
    // value above its right end.
    auto& nameLabel = *control.nameLabel;
    auto& valueLabel = *control.valueLabel;
    if (isHorizontal)
    {
        setUpLabel (nameLabel, control.name, juce::Justification::topLeft, cursorX, cursorY - 20);
        nameLabel.setSize (static_cast<int> (w * 0.5), static_cast<int> (metrics.labelHeight * 1.5));
        setUpLabel (valueLabel, "ERROR", juce::Justification::topRight, cursorX, cursorY - 20);
    }
    else
    {
        setUpLabel (nameLabel, control.name, juce::Justification::centredTop, cursorX, cursorY - 20);
        setUpLabel (valueLabel, "ERROR", juce::Justification::centredBottom, cursorX, cursorY + 20);
    }

    // The slider lies above its labels, so it takes every click on it.
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (valueLabel);
    addAndMakeVisible (slider);

    visibleControls.push_back (&control);
}
