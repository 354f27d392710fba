/*
 * Holds the setup side of the multiband engine: the constructor builds the default settings, the
 * setters hand each setting to every band, and the crossover setter derives the band count and the
 * two band edges. Band times are stored unscaled and handed to each band stretched by that band's
 * edge, so any change to the edges or to compensation re-applies the stored times. prepare sets
 * the filter types, then the rate that limits the cutoffs, then resets.
 */
#include "dsp/MultibandDynamics.h"

#include <cmath>
#include <limits>

namespace
{
// NaN compares unequal to everything, so the first call of each setter never takes its early
// return, and reapplyTimes skips any time still NaN.
constexpr double notYetSet = std::numeric_limits<double>::quiet_NaN();

/** A crossover at exactly either end of its range is off. */
bool isOff (double crossover) noexcept
{
    // Exact comparison: 20.0001 Hz counts as a crossover in use.
    return crossover == 20.0 || crossover == 20000.0;
}

/** Highest cutoff handed to a crossover filter, as a share of the processing rate.
    A cutoff at or above half the rate makes the filter unstable; this share lies
    just above 20 kHz at a 44.1 kHz processing rate (a 22.05 kHz host), so the
    cutoffs change only for hosts slower than that. */
constexpr double maximumCutoffShare = 0.46;

using FilterType = juce::dsp::LinkwitzRileyFilterType;
// Indexed by crossover filter; applyCutoffs gives even indices the lower edge and odd indices the
// upper edge.
constexpr std::array<FilterType, 6> filterTypes { FilterType::lowpass, FilterType::lowpass,
                                                  FilterType::highpass, FilterType::lowpass,
                                                  FilterType::highpass, FilterType::highpass };
} // namespace

// A band count of -1 makes the first setCrossovers reset every crossover filter and bands 0 and 2
// as bands coming into use.
MultibandDynamics::MultibandDynamics()
    : bandLink (0.0),
      stereoLink (0.0),
      numBands (-1),
      transientTime (notYetSet),
      attackTime (notYetSet),
      releaseTime (notYetSet),
      compensation (notYetSet),
      crossover1 (notYetSet),
      crossover2 (notYetSet),
      lowerEdge (notYetSet),
      upperEdge (notYetSet),
      processingRate (44100.0) // the filters' own rate until prepare
{
    setDrive (0.0);

    for (auto& band : bands)
    {
        band.setThresholds (-100.0, 0.0, 0.0);
        band.setSlew (0.5);
    }

    // Runs while the times are still NaN, so reapplyTimes does nothing here; the time setters
    // below then take the edges from setCrossovers.
    setCompensation (0.5);
    setCrossovers (100.0, 1400.0);
    setTransientTime (0.125, false);
    setAttackTime (10.0, false);
    setReleaseTime (100.0, false);

    for (auto& band : bands)
        band.setAdaptability (2.0);

    setDetectionPowers (0.5, 4.0);

    setLowCompOffset (1.0);
    setHighCompOffset (0.0);

    for (auto& band : bands)
    {
        for (auto& unit : band.units)
            unit.responsePower = 0.5;

        band.negMix = 0.4;
    }

    for (auto& band : bands)
        band.setRatio (2.0);

    for (auto& band : bands)
        for (auto& unit : band.units)
            unit.variMu = 1.0;

    for (auto& band : bands)
    {
        band.setKnee (18.0);
        band.setSmoothTime (3.0);
        band.setSagTime (512.0);
    }

    setMakeup (0.0);

    for (auto& band : bands)
        band.mix = 1.0;
}

//==============================================================================
void MultibandDynamics::setCrossovers (double newCrossover1, double newCrossover2)
{
    // Both values must match; swapping the two crossovers gives the same edges but still runs the
    // rest.
    if (newCrossover1 == crossover1 && newCrossover2 == crossover2)
        return;

    crossover1 = newCrossover1;
    crossover2 = newCrossover2;

    const auto firstOff = isOff (newCrossover1);
    const auto secondOff = isOff (newCrossover2);
    // Example: 20 Hz and 1400 Hz gives 3 - 1 = 2 bands; 20 Hz and 20000 Hz gives 1 band.
    const std::int32_t n = (secondOff ? 2 : 3) - (firstOff ? 1 : 0);

    if (n == 3)
    {
        upperEdge = std::max (newCrossover1, newCrossover2);
        lowerEdge = std::min (newCrossover1, newCrossover2);
    }
    else if (n == 2)
    {
        lowerEdge = 20.0;
        // With one crossover off, the other becomes the upper edge and the lower edge rests at 20
        // Hz.
        upperEdge = firstOff ? newCrossover2 : newCrossover1;
    }
    else
    {
        lowerEdge = 20.0;
        upperEdge = 20000.0;
    }

    // A band that comes into use starts clean; one that goes idle keeps its state until it returns.
    if (n >= 2 && numBands < 2)
    {
        // Filters 3 and 5 split at the upper edge, so they join whenever a second band appears.
        crossoverFilters[3].reset();
        crossoverFilters[5].reset();
        bands[2].reset();
    }

    if (n == 3 && numBands < 3)
    {
        // Filters 0, 1, 2 and 4 feed only the three-band split.
        for (auto index : { 1, 0, 2, 4 })
            crossoverFilters[static_cast<size_t> (index)].reset();

        bands[0].reset();
    }

    // The new count must be stored before the cutoffs and times use it, and the times must be
    // re-applied because the edges may have moved.
    numBands = n;
    applyCutoffs();
    reapplyTimes();
}

void MultibandDynamics::setCompensation (double c)
{
    if (c == compensation)
        return;

    compensation = c;
    reapplyTimes();
}

double MultibandDynamics::bandTime (double t, double edge) const noexcept
{
    // Example: edge 100 Hz, compensation 0.5 gives (19900 × 0.5 + 100) = 10050, so t is stretched
    // by about 1.99; compensation 0 leaves t as is; the floor of 20 caps the stretch at 1000.
    return t * 20000.0 / std::max (20.0, (20000.0 - edge) * (1.0 - compensation) + edge);
}

void MultibandDynamics::reapplyTimes()
{
    if (! std::isnan (transientTime))
        setTransientTime (transientTime, true);
    if (! std::isnan (attackTime))
        setAttackTime (attackTime, true);
    if (! std::isnan (releaseTime))
        setReleaseTime (releaseTime, true);
}

template <typename ApplyToBand>
void MultibandDynamics::setBandTimes (double& storedMs, double ms, bool force, ApplyToBand&& applyToBand)
{
    // force re-applies an unchanged time after the edges or compensation changed its scaling.
    if (ms == storedMs && ! force)
        return;

    storedMs = ms;
    applyToBand (bands[0], bandTime (ms, lowerEdge));
    applyToBand (bands[1], bandTime (ms, upperEdge));
    // The top band has no upper edge, so it takes the time unscaled.
    applyToBand (bands[2], ms);
}

void MultibandDynamics::setTransientTime (double ms, bool force)
{
    setBandTimes (transientTime, ms, force, [] (DynamicsBand& band, double t) { band.setTransientTime (t); });
}

void MultibandDynamics::setAttackTime (double ms, bool force)
{
    setBandTimes (attackTime, ms, force, [] (DynamicsBand& band, double t) { band.setAttackTime (t); });
}

void MultibandDynamics::setReleaseTime (double ms, bool force)
{
    setBandTimes (releaseTime, ms, force, [] (DynamicsBand& band, double t) { band.setReleaseTime (t); });
}

void MultibandDynamics::setDetectionPowers (double lowPower, double highPower)
{
    for (auto& band : bands)
        for (auto& unit : band.units)
        {
            unit.lowFollower.detectionPower = lowPower;
            unit.highFollower.detectionPower = highPower;
        }
}

void MultibandDynamics::setDrive (double dB)
{
    for (auto& band : bands)
        band.setDrive (dB);
}

void MultibandDynamics::setMakeup (double dB)
{
    for (auto& band : bands)
        band.setMakeup (dB);
}

void MultibandDynamics::setLowCompOffset (double v)
{
    for (auto& band : bands)
        band.forEachFollower ([v] (EnvelopeFollower& follower) { follower.lowOffset = v; });
}

void MultibandDynamics::setHighCompOffset (double v)
{
    for (auto& band : bands)
        band.forEachFollower ([v] (EnvelopeFollower& follower) { follower.highOffset = v; });
}

//==============================================================================
double MultibandDynamics::getFilterCutoff (double edge) const noexcept
{
    // Only the filters see the limit: the band count and the band times keep the edge as set.
    return std::min (edge, maximumCutoffShare * processingRate);
}

void MultibandDynamics::applyCutoffs()
{
    // Each cutoff passes through getFilterCutoff, so the band edges themselves stay unlimited.
    for (size_t i = 0; i < crossoverFilters.size(); ++i)
        crossoverFilters[i].setCutoffFrequency (getFilterCutoff (i % 2 == 0 ? lowerEdge : upperEdge));
}

void MultibandDynamics::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto& band : bands)
        band.prepare (spec);

    // Types must be set before each filter is prepared.
    for (size_t i = 0; i < crossoverFilters.size(); ++i)
        crossoverFilters[i].setType (filterTypes[i]);

    for (auto& filter : crossoverFilters)
        filter.prepare (spec);

    // The limit on the cutoffs moves with the rate.
    processingRate = spec.sampleRate;
    // Example: at 44100 Hz the limit is 0.46 × 44100 = 20286 Hz, so a 20000 Hz edge passes
    // unchanged.
    applyCutoffs();
    reset();
}

void MultibandDynamics::reset()
{
    for (auto& band : bands)
        band.reset();

    for (auto& filter : crossoverFilters)
        filter.reset();
}
