#pragma once

#include <juce_dsp/juce_dsp.h>

/** The dynamics engine of up to three bands. (Placeholder: passes audio through.) */
class MultibandDynamics
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void processSample (double& left, double& right) noexcept;
};
