/*
 * Sets up a quenfold instance's identity, buses and parameter wiring. Member initialisers run in
 * declaration order: the parameter tree first, then the oversampler, then the two bypass mixers,
 * which take the oversampler's latency. The constructor body then walks rawValuePointers and
 * stores each parameter's live atomic in its member, so the parameter ids in that table are the
 * only link between the layout and those members. A misspelt id there throws during construction.
 * The remaining methods report fixed capabilities and decide which bus layouts a host may choose.
 */
#include "processor/ChannelAudioProcessor.h"

#include "editor/ChannelAudioProcessorEditor.h"

#include <stdexcept>
#include <string>

// Input buses are "Input" at index 0 and "Return" at index 1, and output buses are "Output" at 0
// and "Send" at 1. isBusesLayoutSupported reads them by these indices, so swapping two
// same-direction calls swaps their roles.
juce::AudioProcessor::BusesProperties ChannelAudioProcessor::makeBusesProperties()
{
    return juce::AudioProcessor::BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Send", juce::AudioChannelSet::stereo(), true)
        .withInput ("Return", juce::AudioChannelSet::stereo(), true);
}

// Each pair ties a parameter id to the member that caches its live value. The constructor visits
// the pairs in this order, and an id needs the exact spelling used in the parameter table.
const std::array<std::pair<const char*, ChannelAudioProcessor::RawValuePointer>, 48> ChannelAudioProcessor::rawValuePointers { {
    { "fxLoopMix", &ChannelAudioProcessor::fxLoopMixValue },
    { "fxLoopSendDB", &ChannelAudioProcessor::fxLoopSendDBValue },
    { "fxLoopReturnDB", &ChannelAudioProcessor::fxLoopReturnDBValue },
    { "fxLoopPosition", &ChannelAudioProcessor::fxLoopPositionValue },
    { "width", &ChannelAudioProcessor::widthValue },
    { "pan", &ChannelAudioProcessor::panValue },
    { "stereoOrder", &ChannelAudioProcessor::stereoOrderValue },
    { "hpFreq", &ChannelAudioProcessor::hpFreqValue },
    { "hpQ", &ChannelAudioProcessor::hpQValue },
    { "lpFreq", &ChannelAudioProcessor::lpFreqValue },
    { "lpQ", &ChannelAudioProcessor::lpQValue },
    { "eqFreq", &ChannelAudioProcessor::eqFreqValue },
    { "eqQ", &ChannelAudioProcessor::eqQValue },
    { "eqPeakDB", &ChannelAudioProcessor::eqPeakDBValue },
    { "eqTiltDB", &ChannelAudioProcessor::eqTiltDBValue },
    { "eqPosition", &ChannelAudioProcessor::eqPositionValue },
    { "dynBandLink", &ChannelAudioProcessor::dynBandLinkValue },
    { "dynStereoLink", &ChannelAudioProcessor::dynStereoLinkValue },
    { "dynDriveDB", &ChannelAudioProcessor::dynDriveDBValue },
    { "dynThreshold", &ChannelAudioProcessor::dynThresholdValue },
    { "dynThreshold2", &ChannelAudioProcessor::dynThreshold2Value },
    { "dynLowerThreshold", &ChannelAudioProcessor::dynLowerThresholdValue },
    { "dynTransientTime", &ChannelAudioProcessor::dynTransientTimeValue },
    { "dynAttackTime", &ChannelAudioProcessor::dynAttackTimeValue },
    { "dynReleaseTime", &ChannelAudioProcessor::dynReleaseTimeValue },
    { "dynSlew", &ChannelAudioProcessor::dynSlewValue },
    { "dynCompensation", &ChannelAudioProcessor::dynCompensationValue },
    { "dynAdaptability", &ChannelAudioProcessor::dynAdaptabilityValue },
    { "dynCrossover1", &ChannelAudioProcessor::dynCrossover1Value },
    { "dynCrossover2", &ChannelAudioProcessor::dynCrossover2Value },
    { "dynLowCompPower", &ChannelAudioProcessor::dynLowCompPowerValue },
    { "dynHighCompPower", &ChannelAudioProcessor::dynHighCompPowerValue },
    { "dynLowCompOffset", &ChannelAudioProcessor::dynLowCompOffsetValue },
    { "dynHighCompOffset", &ChannelAudioProcessor::dynHighCompOffsetValue },
    { "dynResponsePower", &ChannelAudioProcessor::dynResponsePowerValue },
    { "dynNegMix", &ChannelAudioProcessor::dynNegMixValue },
    { "dynRatio", &ChannelAudioProcessor::dynRatioValue },
    { "dynVariMuMult", &ChannelAudioProcessor::dynVariMuMultValue },
    { "dynKneeDB", &ChannelAudioProcessor::dynKneeDBValue },
    { "dynSmoothTime", &ChannelAudioProcessor::dynSmoothTimeValue },
    { "dynSagTime", &ChannelAudioProcessor::dynSagTimeValue },
    { "dynMakeupDB", &ChannelAudioProcessor::dynMakeupDBValue },
    { "dynMix", &ChannelAudioProcessor::dynMixValue },
    { "filterAndDynByp", &ChannelAudioProcessor::filterAndDynBypValue },
    { "volumeLinear", &ChannelAudioProcessor::volumeLinearValue },
    { "outputDB", &ChannelAudioProcessor::outputDBValue },
    { "polarity", &ChannelAudioProcessor::polarityValue },
    { "liveMode", &ChannelAudioProcessor::liveModeValue },
} };

// The oversampler has two channels and factor 1, meaning twice the host rate. Its last argument
// asks for integer latency, so the latency cast to int for both bypass mixers loses nothing.
ChannelAudioProcessor::ChannelAudioProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      parameters (*this, nullptr, juce::Identifier ("QuenfoldParameters"), createParameterLayout()),
      oversampler (2, 1, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, true),
      bypassMixer (static_cast<int> (oversampler.getLatencyInSamples())),
      bypassMixerState (static_cast<int> (oversampler.getLatencyInSamples()))
{
    // This runs only after parameters is fully built from the layout. A lookup that fails throws,
    // and the processor never finishes construction.
    for (const auto& [id, pointer] : rawValuePointers)
        this->*pointer = requireRawParameterValue (parameters, id);
}

std::atomic<float>* ChannelAudioProcessor::requireRawParameterValue (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    if (auto* value = tree.getRawParameterValue (id))
        return value;

    // The id is appended so the message names the table entry that failed.
    throw std::logic_error (std::string ("quenfold: no parameter with id ") + id);
}

ChannelAudioProcessor::~ChannelAudioProcessor() = default;

const juce::String ChannelAudioProcessor::getName() const { return "quenfold"; }

void ChannelAudioProcessor::releaseResources() {}

// Double-precision buffers are accepted, so both processBlock overloads can be called by the host.
bool ChannelAudioProcessor::supportsDoublePrecisionProcessing() const { return true; }
// A zero tail tells the host that output stops when input stops.
double ChannelAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool ChannelAudioProcessor::acceptsMidi() const { return false; }
bool ChannelAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* ChannelAudioProcessor::createEditor()
{
    return new ChannelAudioProcessorEditor (*this);
}

bool ChannelAudioProcessor::hasEditor() const { return true; }

// One program with an empty name that cannot be changed or renamed.
int ChannelAudioProcessor::getNumPrograms() { return 1; }
int ChannelAudioProcessor::getCurrentProgram() { return 0; }
void ChannelAudioProcessor::setCurrentProgram (int) {}
const juce::String ChannelAudioProcessor::getProgramName (int) { return {}; }
void ChannelAudioProcessor::changeProgramName (int, const juce::String&) {}

// The main input may be mono or stereo, and the main output must be stereo. Send and Return may
// each be disabled or stereo. For example, mono in, stereo out with no send or return passes, but
// a mono send fails at the send check.
bool ChannelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A bus the offered layout lacks counts as disabled (the const getChannelSet
    // returns an empty set past the end of the list).
    const auto mainInput = layouts.getChannelSet (true, 0);
    const auto mainOutput = layouts.getChannelSet (false, 0);
    const auto send = layouts.getChannelSet (false, 1);
    const auto returnBus = layouts.getChannelSet (true, 1);

    const auto stereo = juce::AudioChannelSet::stereo();

    // A disabled main input has an empty set, which matches neither mono nor stereo, so it is
    // rejected here.
    if (mainInput != juce::AudioChannelSet::mono() && mainInput != stereo)
        return false;
    if (mainOutput != stereo)
        return false;
    // The size check lets the host turn off the loop buses without the whole layout failing.
    if (send.size() > 0 && send != stereo)
        return false;
    if (returnBus.size() > 0 && returnBus != stereo)
        return false;
    return true;
}

// The JUCE plugin wrapper calls this to create each instance and owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ChannelAudioProcessor();
}
