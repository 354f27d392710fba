#pragma once

#include "dsp/BypassDelay.h"
#include "dsp/ClampedSmoother.h"
#include "dsp/EqCoefficientCache.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/LatencyCompensatedMixer.h"
#include "dsp/MultibandDynamics.h"
#include "dsp/StereoBiquad.h"
#include "dsp/StereoStateVariableFilter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

/** One quenfold instance: a channel strip with an effects loop over the "Send"
    and "Return" buses, width and pan, filters, a peak and tilt equaliser split
    around a multiband dynamics engine, a bypass crossfade, volume, output gain
    and polarity. The filter, equaliser and dynamics section runs at twice the
    host rate below 80 kHz.

    The processor's own code lives in three places: source/processor (identity,
    buses, parameters, texts, saved state), source/dsp (audio callbacks and the
    chain's stages) and source/editor (the window).
*/
class ChannelAudioProcessor : public juce::AudioProcessor
{
public:
    ChannelAudioProcessor();
    ~ChannelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Builds the 48 parameters in their groups, "liveMode" last. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The one store of parameter values and of the saved state. */
    juce::AudioProcessorValueTreeState parameters;

    // Live parameter values in their own units, read without locks.
    std::atomic<float>* fxLoopMixValue = nullptr;
    std::atomic<float>* fxLoopSendDBValue = nullptr;
    std::atomic<float>* fxLoopReturnDBValue = nullptr;
    std::atomic<float>* fxLoopPositionValue = nullptr;
    std::atomic<float>* widthValue = nullptr;
    std::atomic<float>* panValue = nullptr;
    std::atomic<float>* stereoOrderValue = nullptr;
    std::atomic<float>* hpFreqValue = nullptr;
    std::atomic<float>* hpQValue = nullptr;
    std::atomic<float>* lpFreqValue = nullptr;
    std::atomic<float>* lpQValue = nullptr;
    std::atomic<float>* eqFreqValue = nullptr;
    std::atomic<float>* eqQValue = nullptr;
    std::atomic<float>* eqPeakDBValue = nullptr;
    std::atomic<float>* eqTiltDBValue = nullptr;
    std::atomic<float>* eqPositionValue = nullptr;
    std::atomic<float>* dynBandLinkValue = nullptr;
    std::atomic<float>* dynStereoLinkValue = nullptr;
    std::atomic<float>* dynDriveDBValue = nullptr;
    std::atomic<float>* dynThresholdValue = nullptr;
    std::atomic<float>* dynThreshold2Value = nullptr;
    std::atomic<float>* dynLowerThresholdValue = nullptr;
    std::atomic<float>* dynTransientTimeValue = nullptr;
    std::atomic<float>* dynAttackTimeValue = nullptr;
    std::atomic<float>* dynReleaseTimeValue = nullptr;
    std::atomic<float>* dynSlewValue = nullptr;
    std::atomic<float>* dynCompensationValue = nullptr;
    std::atomic<float>* dynAdaptabilityValue = nullptr;
    std::atomic<float>* dynCrossover1Value = nullptr;
    std::atomic<float>* dynCrossover2Value = nullptr;
    std::atomic<float>* dynLowCompPowerValue = nullptr;
    std::atomic<float>* dynHighCompPowerValue = nullptr;
    std::atomic<float>* dynLowCompOffsetValue = nullptr;
    std::atomic<float>* dynHighCompOffsetValue = nullptr;
    std::atomic<float>* dynResponsePowerValue = nullptr;
    std::atomic<float>* dynNegMixValue = nullptr;
    std::atomic<float>* dynRatioValue = nullptr;
    std::atomic<float>* dynVariMuMultValue = nullptr;
    std::atomic<float>* dynKneeDBValue = nullptr;
    std::atomic<float>* dynSmoothTimeValue = nullptr;
    std::atomic<float>* dynSagTimeValue = nullptr;
    std::atomic<float>* dynMakeupDBValue = nullptr;
    std::atomic<float>* dynMixValue = nullptr;
    std::atomic<float>* filterAndDynBypValue = nullptr;
    std::atomic<float>* volumeLinearValue = nullptr;
    std::atomic<float>* outputDBValue = nullptr;
    std::atomic<float>* polarityValue = nullptr;
    std::atomic<float>* liveModeValue = nullptr;

    using RawValuePointer = std::atomic<float>* ChannelAudioProcessor::*;

    /** The live value of the parameter with this id. A misspelt id throws
        std::logic_error, so it fails at construction, never as a crash on the
        first block that reads the pointer.
    */
    static std::atomic<float>* requireRawParameterValue (juce::AudioProcessorValueTreeState& tree, const char* id);

    /** Each parameter id with its raw value pointer, in the processor's member order. */
    static const std::array<std::pair<const char*, RawValuePointer>, 48> rawValuePointers;

private:
    friend class ChannelAudioProcessorInspector; // test access to the chain's state

    /** "Input", "Output", "Send", "Return": all stereo and active by default. */
    static BusesProperties makeBusesProperties();

    //==============================================================================
    // Preparation (source/dsp/ProcessorPreparation.cpp)
    void prepareMixersAndGains (double sampleRate, int maximumBlockSize);
    void prepareDsp (double sampleRate, int maximumBlockSize);
    void resetHostRateSmoothers (double sampleRate);
    void resetDspRateSmoothers (double sampleRate);
    void initialiseSmoothers();
    void startGainsAndMixersAtParameters();

    // Block road (source/dsp/BlockProcessing.cpp)
    void processRoad (juce::AudioBuffer<double>& buffer);
    void processAsDouble (juce::AudioBuffer<float>& buffer,
                          juce::MidiBuffer& midiMessages,
                          void (ChannelAudioProcessor::*process) (juce::AudioBuffer<double>&, juce::MidiBuffer&));

    // Chain stages (source/dsp)
    void processFxLoop (juce::dsp::AudioBlock<double> mainBlock,
                        juce::dsp::AudioBlock<double> sendBlock,
                        juce::dsp::AudioBlock<double> returnBlock);
    void processStereo (juce::dsp::AudioBlock<double> block);
    void applyWidth (juce::dsp::AudioBlock<double> block);
    void applyPan (juce::dsp::AudioBlock<double> block);
    void applyPolarity (juce::dsp::AudioBlock<double> block);
    void processFilters (juce::dsp::AudioBlock<double> block);
    using EqFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<double>, juce::dsp::IIR::Coefficients<double>>;
    void processEqBand (juce::dsp::ProcessContextReplacing<double> context,
                        EqFilter& filter,
                        StereoBiquad& filterState,
                        EqCoefficientCache& cache,
                        std::int32_t type,
                        float frequency,
                        float q,
                        float gainDB);
    void processDynamics (juce::dsp::AudioBlock<double>& block);

    /** Keeps a frequency for the filters and coefficient makers below the processing Nyquist. */
    double limitToProcessingBand (double frequency) const noexcept;

    //==============================================================================
    // Parameter smoothers, in the order the chain declares them.
    LinearSmoother widthSmoother;
    LinearSmoother panAngleSmoother;
    MultiplicativeSmoother hpFreqSmoother;
    MultiplicativeSmoother hpQSmoother;
    MultiplicativeSmoother lpFreqSmoother;
    MultiplicativeSmoother lpQSmoother;
    MultiplicativeSmoother eqFreqSmoother;
    MultiplicativeSmoother eqQSmoother;
    LinearSmoother eqPeakSmoother;
    LinearSmoother eqTiltSmoother;
    LinearSmoother eqPositionSmoother;
    LinearSmoother dynBandLinkSmoother;
    LinearSmoother dynStereoLinkSmoother;
    LinearSmoother dynDriveSmoother;
    LinearSmoother dynThresholdSmoother;
    LinearSmoother negatorThresholdSmoother;
    LinearSmoother lowerThresholdSmoother;
    MultiplicativeSmoother dynTransientTimeSmoother;
    MultiplicativeSmoother dynAttackTimeSmoother;
    MultiplicativeSmoother dynReleaseTimeSmoother;
    MultiplicativeSmoother dynSlewSmoother;
    LinearSmoother dynCompensationSmoother;
    MultiplicativeSmoother dynAdaptabilitySmoother;
    MultiplicativeSmoother dynCrossover1Smoother;
    MultiplicativeSmoother dynCrossover2Smoother;
    LinearSmoother dynLowCompOffsetSmoother;
    LinearSmoother dynHighCompOffsetSmoother;
    LinearSmoother dynNegMixSmoother;
    MultiplicativeSmoother dynRatioSmoother;
    MultiplicativeSmoother dynVariMuSmoother;
    LinearSmoother dynKneeSmoother;
    MultiplicativeSmoother dynSmoothTimeSmoother;
    MultiplicativeSmoother dynSagTimeSmoother;
    LinearSmoother dynMakeupSmoother;
    LinearSmoother dynMixSmoother;
    LinearSmoother polaritySmoother;

    //==============================================================================
    // Processing members, in construction order: the bypass mixers read the
    // oversampler's latency when they are built.
    juce::dsp::Oversampling<double> oversampler; // reports the latency; the road filters with halfBandOversampler
    HalfBandOversampler halfBandOversampler;     // the same filters, computed faster
    bool oversamplingEnabled = false;
    juce::AudioBuffer<double> doubleBuffer;
    juce::AudioBuffer<double> returnBuffer;
    juce::dsp::DryWetMixer<double> fxLoopMixer;
    LatencyCompensatedMixer fxLoopMixerState; // the loop's samples mix through this, set as the mixer above
    juce::dsp::Gain<double> sendGain;
    juce::dsp::Gain<double> returnGain;
    juce::dsp::StateVariableTPTFilter<double> highPassFilter;
    juce::dsp::StateVariableTPTFilter<double> lowPassFilter;
    StereoStateVariableFilter highPassState; // the filters' samples run through these, with the settings above
    StereoStateVariableFilter lowPassState;
    std::array<EqFilter, 6> eqFilters;
    std::array<StereoBiquad, 6> eqStates; // the bands' samples run through these, with eqFilters' coefficients
    std::array<EqCoefficientCache, 6> eqCaches;
    MultibandDynamics dynamicsEngine;
    // One processing block of the engine's per-sample controls (sized in prepareDsp),
    // so that the engine takes a whole block in one call.
    std::vector<MultibandDynamics::SampleControls> dynamicsControls =
        std::vector<MultibandDynamics::SampleControls> (DynamicsLanes::maxSamples);
    juce::dsp::DryWetMixer<double> bypassMixer;
    LatencyCompensatedMixer bypassMixerState; // the crossfade's samples mix through this, set as the mixer above
    juce::dsp::Gain<double> volumeGain;
    juce::dsp::Gain<double> outputGain;

    // Set by prepareToPlay; the road reads them instead of the host's current settings.
    double processingRate = 0.0;         // twice the host rate while oversampling
    double highestFilterFrequency = 0.0; // just below the processing Nyquist
    int preparedBlockSize = 0;           // longer host blocks are processed in pieces of this size
    BypassDelay hostBypassDelay;         // the input delayed by the latency, for host bypass

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelAudioProcessor)
};
