#pragma once

#include "processor/ChannelAudioProcessor.h"

#include <gtest/gtest.h>

/** Reaches a processor's parameters by id and speaks to them in their own units,
    the way a host's generic view or an automation lane does: set a value, ask
    for the text of a value, hand in a typed text.
*/
class ParameterAccess
{
public:
    explicit ParameterAccess (ChannelAudioProcessor& p) : processor (p) {}

    juce::RangedAudioParameter& operator[] (const juce::String& id) const
    {
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            throw std::invalid_argument (("no parameter " + id).toStdString());
        return *parameter;
    }

    /** Sets a parameter to a value in its own units, as the host would. */
    void set (const juce::String& id, float value) const
    {
        auto& parameter = (*this)[id];
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    /** The text the parameter shows for a value in its own units. */
    juce::String textAt (const juce::String& id, float value) const
    {
        auto& parameter = (*this)[id];
        return parameter.getText (parameter.convertTo0to1 (value), 0);
    }

    /** The value, in the parameter's own units, that a typed text sets. */
    float valueForText (const juce::String& id, const juce::String& text) const
    {
        auto& parameter = (*this)[id];
        return parameter.convertFrom0to1 (parameter.getValueForText (text));
    }

private:
    ChannelAudioProcessor& processor;
};
