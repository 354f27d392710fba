#include "editor/ChannelAudioProcessorEditor.h"

#include "processor/ChannelAudioProcessor.h"

#include <QuenfoldResources.h>

#include <cmath>

namespace
{
// A parameter closer than this to its default (in normalised units) counts as
// untouched: a host's float round trip must not light the name up.
constexpr float valueTolerance = 1.0e-6f;
} // namespace

ChannelAudioProcessorEditor::ChannelAudioProcessorEditor (ChannelAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit)
{
    // An image that does not decode stays null, and paintOverChildren skips it.
    texture = juce::ImageCache::getFromMemory (QuenfoldResources::texture_png, QuenfoldResources::texture_pngSize);

    setLookAndFeel (&lookAndFeel);

    // Listen first, then build: a change that lands while the first layout is
    // being built still triggers an update, so the window cannot open with the
    // layout of a "liveMode" value that has already changed.
    registerParameterListeners();
    rebuildControls();

    setWantsKeyboardFocus (false);
}

ChannelAudioProcessorEditor::~ChannelAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
    removeParameterListeners();
    cancelPendingUpdate();
    // The controls go with the members below; each one that is mid-drag ends
    // its parameter's change gesture as it is torn down.
}

void ChannelAudioProcessorEditor::registerParameterListeners()
{
    for (auto* parameter : audioProcessor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            audioProcessor.parameters.addParameterListener (ranged->getParameterID(), this);
}

void ChannelAudioProcessorEditor::removeParameterListeners()
{
    for (auto* parameter : audioProcessor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            audioProcessor.parameters.removeParameterListener (ranged->getParameterID(), this);
}

//==============================================================================
void ChannelAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float)
{
    // May run on the audio thread: one atomic write and a lock-free trigger.
    // The flag is set first, so the update that the trigger delivers sees it.
    if (parameterID == "liveMode")
        rebuildPending.exchange (true);

    triggerAsyncUpdate();
}

void ChannelAudioProcessorEditor::handleAsyncUpdate()
{
    if (rebuildPending.exchange (false))
        rebuildControls(); // ends with a label refresh
    else
        refreshValueLabels();
}

void ChannelAudioProcessorEditor::refreshValueLabels()
{
    for (auto* control : visibleControls)
        if (auto* parameter = audioProcessor.parameters.getParameter (control->parameterID))
            refreshValueLabel (*control, parameter->getCurrentValueAsText());
}

void ChannelAudioProcessorEditor::refreshValueLabel (ParameterControl& control, juce::String text)
{
    if (control.nameLabel == nullptr)
        return;

    control.valueLabel->setText (text, juce::dontSendNotification);

    auto* parameter = audioProcessor.parameters.getParameter (control.parameterID);
    if (parameter == nullptr)
        return;

    const auto value = parameter->getValue();
    const auto defaultValue = parameter->getDefaultValue();

    if (std::abs (value - defaultValue) < valueTolerance)
    {
        control.nameLabel->setColour (juce::Label::textColourId, textColour);
        control.nameLabel->setColour (juce::Label::backgroundColourId, clearBackgroundColour);
    }
    else
    {
        control.nameLabel->setColour (juce::Label::textColourId, modifiedTextColour);
        control.nameLabel->setColour (juce::Label::backgroundColourId, modifiedBackgroundColour);
    }
}

//==============================================================================
juce::Font ChannelAudioProcessorEditor::makeTextFont()
{
    // Where Arial is missing the system's sans-serif stands in.
    return juce::Font ("Arial", 12.0f, juce::Font::plain);
}

void ChannelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void ChannelAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // One texture pixel per physical screen pixel at any display scale. A texture
    // that failed to decode is left out rather than filling the window black.
    if (texture.isValid())
    {
        const auto scale = 1.0f / g.getInternalContext().getPhysicalPixelScaleFactor();
        g.setFillType (juce::FillType (texture, juce::AffineTransform::scale (scale)));
        g.fillAll();
    }

    g.setFont (makeTextFont());
    g.setColour (textColour);
    g.drawText (juce::String (JucePlugin_Name) + " build " + JucePlugin_VersionString,
                -5, -5, getWidth(), getHeight(), juce::Justification::bottomRight, true);
}
