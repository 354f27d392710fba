#pragma once

#include "dsp/CrossoverFilter.h"
#include "dsp/DynamicsBand.h"
#include "dsp/DynamicsBandLanes.h"
#include "dsp/DynamicsLanes.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

/** The dynamics processor of one to three bands.

    Linkwitz-Riley crossovers (24 dB per octave) split a stereo signal into up to
    three bands; a crossover at exactly 20 Hz or 20000 Hz is off. Each band gets
    a side chain whose magnitude may be linked across the two channels and across
    the bands, runs through its DynamicsBand, and the bands are summed. The times
    of the lower bands are stretched by their upper edge (compensation), since a
    low band needs longer times to follow its slower waves.

    bands[1] holds the signal below the upper crossover (the whole signal with one
    band), bands[2] the signal above it, and bands[0] the signal below the lower
    crossover (three bands only). Works one stereo sample at a time, in place.
*/
class MultibandDynamics
{
public:
    /** Builds a three-band engine at 100 Hz and 1400 Hz with the default settings. */
    MultibandDynamics();

    //==============================================================================
    /** Sets both crossovers (either order); nothing happens when both are unchanged.
        A band that comes into use starts from a clean state. */
    void setCrossovers (double newCrossover1, double newCrossover2);

    /** Sets how much the lower bands' times are stretched by their edge (0 to 1). */
    void setCompensation (double c);

    /** Sets the transient, attack and release times in ms, scaled per band;
        force re-applies an unchanged time. */
    void setTransientTime (double ms, bool force);
    void setAttackTime (double ms, bool force);
    void setReleaseTime (double ms, bool force);

    /** Drive and make-up in dB, on every band. */
    void setDrive (double dB);
    void setMakeup (double dB);

    /** Detection powers of every unit's low and high follower. */
    void setDetectionPowers (double lowPower, double highPower);

    /** Rectifier offsets of every follower at no and at full gain change. */
    void setLowCompOffset (double v);
    void setHighCompOffset (double v);

    //==============================================================================
    std::int32_t getNumBands() const noexcept { return numBands; }
    double getLowerEdge() const noexcept { return lowerEdge; }
    double getUpperEdge() const noexcept { return upperEdge; }

    /** The cutoff a crossover filter receives for a band edge at the present rate. */
    double getFilterCutoff (double edge) const noexcept;

    //==============================================================================
    /** Prepares the bands and the six crossover filters at the processing rate and resets. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Resets the twelve units and the six filters. */
    void reset();

    /** Processes one stereo sample in place. */
    void processSample (double& left, double& right) noexcept;

    /** What the block feed sets on every band before each sample: drive and make-up
        in dB, the parallel negator's mix and the dry/wet mix. */
    struct SampleControls
    {
        double driveDB, negMix, makeupDB, mix;
    };

    /** Processes numSamples stereo samples in place. Before sample i the controls[i]
        reach every band as through setDrive, negMix, setMakeup and mix; then the sample
        is processed as processSample would, except that the gain units of all bands and
        both channels advance side by side in DynamicsLanes. The results equal those of
        processSample up to rounding. */
    void processBlock (double* left, double* right, const SampleControls* controls, int numSamples) noexcept;

    /** The same, one sample at a time through processSample: the straightforward form
        that processBlock must match, and its fallback for settings the lanes cannot take. */
    void processBlockPerSample (double* left, double* right, const SampleControls* controls, int numSamples) noexcept;

    /** The vector lanes of processBlock (tests and benchmarks choose their instruction set). */
    DynamicsLanes& getLanes() noexcept { return lanes; }

    //==============================================================================
    std::array<DynamicsBand, 3> bands;

    /** Link of the side-chain magnitude across the bands, 0 to 1. */
    double bandLink;
    /** Link of the side-chain magnitude across the two channels, 0 to 1. */
    double stereoLink;

private:
    /** t stretched by 20000 Hz over a point between 20000 Hz and the band's upper edge. */
    double bandTime (double t, double edge) const noexcept;

    /** Stores a time and hands it to each band, scaled by the band's upper edge. */
    template <typename ApplyToBand>
    void setBandTimes (double& storedMs, double ms, bool force, ApplyToBand&& applyToBand);

    using BandSamples = DynamicsBandLanes::BandSamples;

    /** Runs the crossover filters on one stereo sample; bands not in use stay 0. */
    BandSamples splitSample (double left, double right) noexcept;

    size_t firstBand() const noexcept { return DynamicsBandLanes::firstBand (numBands); }
    size_t lastBand() const noexcept { return DynamicsBandLanes::lastBand (numBands); }

    // The block path (MultibandDynamicsProcessing.cpp).
    struct LaneSource
    {
        size_t band, unit;
        int channel;
    };

    void processChunk (double* left, double* right, const SampleControls* controls, int numSamples) noexcept;
    void applyControls (const SampleControls& controls) noexcept;
    bool gatherLanes (bool parallelRuns) noexcept;
    void scatterLanes() noexcept;

    DynamicsLanes lanes;
    /** True while the lanes hold the running units' state: from one run of a
        processBlock to the next the layout stays, and the state stays in the lanes
        until scatterLanes hands it back (at the end of the block, or before a new
        layout is gathered). */
    bool lanesHoldState = false;
    bool lanesHaveParallelNegators = false;
    std::array<LaneSource, DynamicsLanes::maxLanes> laneSources {};
    /** The left channel's lane of each [band][unit] (the right channel's is the next one),
        or the unity column for a unit that rests. */
    DynamicsBandLanes::LaneMap laneOf {};
    std::array<BandSamples, DynamicsLanes::maxSamples> splitScratch {};
    /** The runs of samples that share their controls, in the present run of the lanes. */
    std::array<DynamicsBandLanes::ControlRun, DynamicsLanes::maxSamples> controlRuns {};

    void applyCutoffs();
    void reapplyTimes();

    std::array<CrossoverFilter, 6> crossoverFilters;
    std::int32_t numBands;
    double transientTime;
    double attackTime;
    double releaseTime;
    double compensation;
    double crossover1;
    double crossover2;
    double lowerEdge;
    double upperEdge;
    double processingRate;
};
