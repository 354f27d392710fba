#pragma once

#include "editor/ChannelAudioProcessorEditor.h"
#include "processor/ChannelAudioProcessor.h"

#include <memory>

/** Test access to the editor's private state and to its asynchronous update,
    which the tests deliver by hand instead of running a message loop. */
class ChannelAudioProcessorEditorInspector
{
public:
    explicit ChannelAudioProcessorEditorInspector (ChannelAudioProcessorEditor& e) : editor (e) {}

    /** Runs the pending update now, as the message loop would; nothing if none is pending. */
    void deliverUpdate() { editor.handleUpdateNowIfNeeded(); }
    bool isUpdatePending() const { return editor.isUpdatePending(); }

    const std::vector<ParameterControl*>& visibleControls() const { return editor.visibleControls; }

    ParameterControl* findVisibleControl (const juce::String& parameterID) const
    {
        for (auto* control : editor.visibleControls)
            if (control->parameterID == parameterID)
                return control;
        return nullptr;
    }

    /** Weak references to the shown sliders: they turn null when a rebuild deletes them. */
    std::vector<juce::Component::SafePointer<juce::Slider>> watchShownSliders() const
    {
        std::vector<juce::Component::SafePointer<juce::Slider>> sliders;
        for (auto* control : editor.visibleControls)
            sliders.emplace_back (control->slider.get());
        return sliders;
    }

    const MyLookAndFeel& lookAndFeel() const { return editor.lookAndFeel; }
    juce::Colour backgroundColour() const { return editor.backgroundColour; }
    juce::Colour textColour() const { return editor.textColour; }

    const juce::Image& texture() const { return editor.texture; }
    void setTexture (const juce::Image& image) { editor.texture = image; }

private:
    ChannelAudioProcessorEditor& editor;
};

/** Sets a parameter the way a host's automation does, in normalised units. */
inline void setNormalisedParameter (ChannelAudioProcessor& processor, const juce::String& parameterID, float value)
{
    processor.parameters.getParameter (parameterID)->setValueNotifyingHost (value);
}
