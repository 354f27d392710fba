#pragma once

#include "editor/ColourScheme.h"
#include "editor/ControlStyle.h"
#include "editor/MyLookAndFeel.h"
#include "editor/ParameterControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class ChannelAudioProcessor;

/** quenfold's window: one ParameterControl per parameter in the full layout (all
    48, 1420 x 720) or the live layout (five, 410 x 720), chosen by "liveMode",
    each with its own colour scheme, a faint noise texture tiled over everything
    and the build caption in the bottom-right corner.

    Parameter changes may arrive on any thread (the audio thread for automation):
    the listener only notes a "liveMode" change and triggers an asynchronous
    update, which on the message thread rebuilds the layout or refreshes every
    shown value label.
*/
class ChannelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::AudioProcessorValueTreeState::Listener,
                                    private juce::AsyncUpdater
{
public:
    explicit ChannelAudioProcessorEditor (ChannelAudioProcessor& processorToEdit);
    ~ChannelAudioProcessorEditor() override;

    /** Fills the window with the scheme's background. */
    void paint (juce::Graphics& g) override;

    /** Tiles the texture over the window, children included, and writes the caption. */
    void paintOverChildren (juce::Graphics& g) override;

    /** Any thread: marks a rebuild for "liveMode" and triggers the update; nothing else. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    friend class ChannelAudioProcessorEditorInspector; // test access

    /** Message thread: rebuilds the layout after a "liveMode" change, else refreshes the labels. */
    void handleAsyncUpdate() override;

    /** Rewrites the value label and the name-label colours of every shown control. */
    void refreshValueLabels();

    /** Shows `text` in the control's value label and highlights its name while the
        parameter is away from its default. Does nothing for a control never built. */
    void refreshValueLabel (ParameterControl& control, juce::String text);

    // Layouts (ControlLayouts.cpp)
    /** Tears the shown controls down, applies the scheme "liveMode" selects, builds
        the full or the live layout, refreshes the labels and sets the size. */
    void rebuildControls();

    /** Copies the colours of the scheme that "liveMode" selects to the editor and the look-and-feel. */
    void applyColourScheme();

    /** Builds one control at the layout cursor and moves the cursor on. */
    void addParameterControl (ControlStyle style, ParameterControl& control, juce::String parameterID,
                              bool isBipolar, bool startNewColumn, bool startNewGroup);

    /** True when "liveMode" selects the live layout: any value but exactly 0, NaN included. */
    bool isLiveModeSelected() const;

    /** The font of every label and of the caption. */
    static juce::Font makeTextFont();

    void registerParameterListeners();
    void removeParameterListeners();

    //==============================================================================
    ChannelAudioProcessor& audioProcessor;
    MyLookAndFeel lookAndFeel;

    // One control per parameter, in the processor's member order.
    ParameterControl fxLoopMixControl;
    ParameterControl fxLoopSendDBControl;
    ParameterControl fxLoopReturnDBControl;
    ParameterControl fxLoopPositionControl;
    ParameterControl widthControl;
    ParameterControl panControl;
    ParameterControl stereoOrderControl;
    ParameterControl hpFreqControl;
    ParameterControl hpQControl;
    ParameterControl lpFreqControl;
    ParameterControl lpQControl;
    ParameterControl eqFreqControl;
    ParameterControl eqQControl;
    ParameterControl eqPeakDBControl;
    ParameterControl eqTiltDBControl;
    ParameterControl eqPositionControl;
    ParameterControl dynBandLinkControl;
    ParameterControl dynStereoLinkControl;
    ParameterControl dynDriveDBControl;
    ParameterControl dynThresholdControl;
    ParameterControl dynThreshold2Control;
    ParameterControl dynLowerThresholdControl;
    ParameterControl dynTransientTimeControl;
    ParameterControl dynAttackTimeControl;
    ParameterControl dynReleaseTimeControl;
    ParameterControl dynSlewControl;
    ParameterControl dynCompensationControl;
    ParameterControl dynAdaptabilityControl;
    ParameterControl dynCrossover1Control;
    ParameterControl dynCrossover2Control;
    ParameterControl dynLowCompPowerControl;
    ParameterControl dynHighCompPowerControl;
    ParameterControl dynLowCompOffsetControl;
    ParameterControl dynHighCompOffsetControl;
    ParameterControl dynResponsePowerControl;
    ParameterControl dynNegMixControl;
    ParameterControl dynRatioControl;
    ParameterControl dynVariMuMultControl;
    ParameterControl dynKneeDBControl;
    ParameterControl dynSmoothTimeControl;
    ParameterControl dynSagTimeControl;
    ParameterControl dynMakeupDBControl;
    ParameterControl dynMixControl;
    ParameterControl filterAndDynBypControl;
    ParameterControl volumeLinearControl;
    ParameterControl outputDBControl;
    ParameterControl polarityControl;
    ParameterControl liveModeControl;

    std::vector<ParameterControl*> visibleControls; // built by the last layout, in build order
    std::atomic<bool> rebuildPending { false };

    // Layout cursor
    std::int32_t cursorX = 0;
    std::int32_t cursorY = 0;
    std::int32_t totalWidth = 0;
    ControlStyle previousStyle = ControlStyle::none;

    juce::Colour backgroundColour;
    juce::Colour textColour;
    juce::Colour modifiedTextColour;
    juce::Colour modifiedBackgroundColour;
    juce::Image texture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelAudioProcessorEditor)
};
