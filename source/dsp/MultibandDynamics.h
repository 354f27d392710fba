#pragma once

#include "dsp/DynamicsBand.h"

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

    void applyCutoffs();
    void reapplyTimes();

    std::array<juce::dsp::LinkwitzRileyFilter<double>, 6> crossoverFilters;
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
