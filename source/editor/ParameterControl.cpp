#include "editor/ParameterControl.h"

#include <utility>

ParameterControl::~ParameterControl()
{
    tearDown();
}

void ParameterControl::attach (juce::AudioProcessorValueTreeState& parameters)
{
    jassert (slider != nullptr);

    boundParameter = parameters.getParameter (parameterID);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, parameterID, *slider);
    slider->addListener (this);
}

void ParameterControl::tearDown()
{
    // The attachment began the gesture when the drag started; once it is gone
    // nothing would end it, and the host would see the parameter held forever.
    if (auto* parameter = std::exchange (gestureParameter, nullptr))
        parameter->endChangeGesture();

    if (slider != nullptr)
        slider->removeListener (this);

    attachment.reset();
    slider.reset();
    nameLabel.reset();
    valueLabel.reset();
    boundParameter = nullptr;
}

void ParameterControl::sliderDragStarted (juce::Slider*)
{
    gestureParameter = boundParameter;
}

void ParameterControl::sliderDragEnded (juce::Slider*)
{
    gestureParameter = nullptr;
}
