#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** One parameter as the editor shows it: a slider bound to the parameter, a label
    with the parameter's name above it and a label with its value text.

    The components and the attachment exist only while the control is shown; the
    editor builds them (see ChannelAudioProcessorEditor::addParameterControl) and
    tears them down on the next rebuild. The record also watches its slider's
    drags, so that a control torn down in the middle of a drag still closes the
    host's change gesture for its parameter.
*/
class ParameterControl : private juce::Slider::Listener
{
public:
    ParameterControl() = default;

    /** Tears the control down, ending a drag's change gesture if one is open. */
    ~ParameterControl() override;

    /** Binds the slider to the parameter `parameterID` in both directions and
        starts following its drags. Call after the slider has been created. */
    void attach (juce::AudioProcessorValueTreeState& parameters);

    /** Deletes the attachment and the three components; the name and the id stay.
        A drag still in progress has its change gesture ended first, because the
        attachment that would have ended it goes away with the control. */
    void tearDown();

    std::unique_ptr<juce::Slider> slider;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::Label> valueLabel;
    juce::String name;
    juce::String parameterID;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::RangedAudioParameter* boundParameter = nullptr;
    juce::RangedAudioParameter* gestureParameter = nullptr; // set between drag start and drag end

    JUCE_DECLARE_NON_COPYABLE (ParameterControl)
};
