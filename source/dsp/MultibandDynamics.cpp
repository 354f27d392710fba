#include "dsp/MultibandDynamics.h"

void MultibandDynamics::prepare (const juce::dsp::ProcessSpec&) { reset(); }

void MultibandDynamics::reset() {}

void MultibandDynamics::processSample (double&, double&) noexcept {}
