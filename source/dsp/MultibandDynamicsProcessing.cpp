// The audio processing of the dynamics engine: processSample, one stereo sample
// through the crossovers, the side-chain links and the bands; and the block path,
// the same processing with the gain units of all bands and both channels advanced
// side by side in vectors.
//
// The block path, per run of up to DynamicsLanes::maxSamples samples:
//  1. the per-sample controls reach the bands, and the samples are cut into runs
//     that share them, each with its bands' drive, inverse drive and make-up gain;
//  2. the running units' settings and state are copied into lanes;
//  3. the crossovers split each sample and the side chains are linked, as in
//     processSample, giving each lane its side-chain input (DynamicsBandLanes);
//  4. the lane kernel computes every unit's gain for every sample;
//  5. each band's serial chain multiplies its gains into the band signal in the
//     order of processSample, the parallel negator is mixed in and the bands summed
//     (DynamicsBandLanes);
//  6. the lanes' state goes back into the units.

#include "dsp/CrossoverLanes.h"
#include "dsp/DynamicsBandLanes.h"
#include "dsp/MultibandDynamics.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr auto parallelNegator = DynamicsBandLanes::parallelNegator;

/** A unit whose powers the lanes cannot take uniformly makes the run use processSample. */
constexpr int mostPowerSteps = 16;

bool isWithinLimits (const DynamicsLanes::PowerSteps& steps) noexcept
{
    return steps.squareRoots <= mostPowerSteps && steps.multiplications <= mostPowerSteps;
}

void gatherFollower (DynamicsLanes& lanes, int base, int lane, const EnvelopeFollower& follower, int channel) noexcept
{
    const auto set = [&] (int row, double value) { lanes.rows[base + row][lane] = value; };
    const auto state = follower.getChannelState (channel);

    set (DynamicsLanes::envelope, state.envelope);
    set (DynamicsLanes::slowEnvelope, state.slowEnvelope);
    set (DynamicsLanes::slewedLevel, state.slewedLevel);
    set (DynamicsLanes::attackState, state.attackState);
    set (DynamicsLanes::fastEnvelope, state.fastEnvelope);
    set (DynamicsLanes::transientCoefficient, follower.getTransientCoefficient());
    set (DynamicsLanes::attackCoefficient, follower.getAttackCoefficient());
    set (DynamicsLanes::attackCoefficientMinusOne, follower.getAttackCoefficient() - 1.0);
    set (DynamicsLanes::releaseCoefficientMinusOne, follower.getReleaseCoefficient() - 1.0);
    set (DynamicsLanes::attackSlewLimit, follower.getAttackSlewLimit());
    set (DynamicsLanes::negativeReleaseSlewLimit, -follower.getReleaseSlewLimit());
    set (DynamicsLanes::adaptMaximum, follower.getAdaptMaximum());
    set (DynamicsLanes::ratioFloor, std::max (0.000001, follower.getAdaptMinimum()));
    set (DynamicsLanes::lowOffset, follower.lowOffset);
    set (DynamicsLanes::offsetSpan, follower.highOffset - follower.lowOffset);
}

void scatterFollower (const DynamicsLanes& lanes, int base, int lane, EnvelopeFollower& follower, int channel) noexcept
{
    const auto get = [&] (int row) { return lanes.rows[base + row][lane]; };
    follower.setChannelState (channel, { get (DynamicsLanes::envelope), get (DynamicsLanes::slowEnvelope),
                                         get (DynamicsLanes::slewedLevel), get (DynamicsLanes::attackState),
                                         get (DynamicsLanes::fastEnvelope) });
}

void gatherUnit (DynamicsLanes& lanes, int lane, const DynamicsUnit& unit, int channel, bool isParallel) noexcept
{
    gatherFollower (lanes, DynamicsLanes::lowFollowerBase, lane, unit.lowFollower, channel);
    gatherFollower (lanes, DynamicsLanes::highFollowerBase, lane, unit.highFollower, channel);

    const auto set = [&] (int row, double value) { lanes.rows[row][lane] = value; };
    const auto flag = [&] (int row, bool value) { set (row, value ? 1.0 : 0.0); };
    const auto state = unit.getChannelState (channel);
    const auto upward = unit.mode == DynamicsUnit::upwardMode;
    const auto ratio = unit.getRatio();

    set (DynamicsLanes::gain, state.gain);
    set (DynamicsLanes::slopeState, state.slope);
    set (DynamicsLanes::sag, state.sag);
    set (DynamicsLanes::sagCoefficient, unit.getSagCoefficient());
    set (DynamicsLanes::smoothCoefficient, unit.getSmoothCoefficient());
    set (DynamicsLanes::logThreshold, unit.getThreshold() * quenfold::decibelsToLog);
    // direction is +1 or -1, so it changes no rounding.
    set (DynamicsLanes::logThresholdShift, unit.getThresholdThird() * unit.direction * quenfold::decibelsToLog);
    set (DynamicsLanes::modeSign, upward ? -1.0 : 1.0);
    flag (DynamicsLanes::isUpward, upward);
    set (DynamicsLanes::upwardRange, unit.getThreshold() + 80.0);
    flag (DynamicsLanes::isRatioBelowOne, ! upward && 0.0 < ratio && ratio < 1.0);
    set (DynamicsLanes::ratio, ratio);
    set (DynamicsLanes::slope, unit.getSlope());
    set (DynamicsLanes::variMuMinusOne, unit.variMu - 1.0);
    flag (DynamicsLanes::usesVariMu, ratio != -1.0 && unit.variMu != 1.0);
    set (DynamicsLanes::logHalfKnee, unit.getHalfKnee() * quenfold::decibelsToLog);
    set (DynamicsLanes::negativeLogKneeFactor, -unit.getKneeFactor() * quenfold::logToDecibels);
    flag (DynamicsLanes::isFrozenWhenParallelOff, isParallel);
}
} // namespace

MultibandDynamics::BandSamples MultibandDynamics::splitSample (double left, double right) noexcept
{
    // Both channels at once; each filter keeps its own state per channel.
    using Stereo = CrossoverFilter::Stereo;
    BandSamples split {};
    const auto store = [&split] (size_t band, Stereo s) { split[band] = { s[0], s[1] }; };
    const Stereo x { left, right };

    if (numBands >= 2)
    {
        const auto below = crossoverFilters[3].processStereo (x);
        const auto above = crossoverFilters[5].processStereo (x);

        if (numBands == 3)
        {
            store (0, crossoverFilters[0].processStereo (crossoverFilters[1].processStereo (x)));
            store (1, crossoverFilters[2].processStereo (below));
            store (2, crossoverFilters[4].processStereo (above));
        }
        else
        {
            store (1, below);
            store (2, above);
        }
    }
    else
    {
        store (1, x);
    }

    return split;
}

void MultibandDynamics::processSample (double& left, double& right) noexcept
{
    const auto split = splitSample (left, right);
    const auto side = DynamicsBandLanes::linkSample (split, { numBands, stereoLink, bandLink });
    double* const samples[2] { &left, &right };

    for (size_t ch = 0; ch < 2; ++ch)
    {
        std::array<double, 3> out {};

        // Bands in the order 1, 2, 0.
        for (auto b : { size_t { 1 }, size_t { 2 }, size_t { 0 } })
            if (b >= firstBand() && b <= lastBand())
                out[b] = bands[b].processSample (static_cast<int> (ch), split[b][ch], side[b][ch]);

        *samples[ch] = DynamicsBandLanes::sumBands (out, numBands);
    }
}

void MultibandDynamics::processBlock (double* left, double* right, const SampleControls* controls, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += DynamicsLanes::maxSamples)
        processChunk (left + start, right + start, controls + start,
                      std::min (DynamicsLanes::maxSamples, numSamples - start));

    if (lanesHoldState)
    {
        scatterLanes();
        lanesHoldState = false;
    }
}

void MultibandDynamics::processBlockPerSample (double* left, double* right, const SampleControls* controls,
                                               int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        applyControls (controls[i]);
        processSample (left[i], right[i]);
    }
}

void MultibandDynamics::applyControls (const SampleControls& controls) noexcept
{
    setDrive (controls.driveDB);

    for (auto& band : bands)
        band.negMix = controls.negMix;

    setMakeup (controls.makeupDB);

    for (auto& band : bands)
        band.mix = controls.mix;
}

void MultibandDynamics::processChunk (double* left, double* right, const SampleControls* controls, int numSamples) noexcept
{
    const auto n = static_cast<size_t> (numSamples);
    bool parallelRuns = false;
    int numRuns = 0;

    for (size_t i = 0; i < n;)
    {
        // Unchanged controls leave every band as it is (the setters skip equal values).
        const auto& c = controls[i];
        const auto& previous = controls[i > 0 ? i - 1 : 0];
        const auto unchanged = i > 0 && c.driveDB == previous.driveDB && c.negMix == previous.negMix
                               && c.makeupDB == previous.makeupDB && c.mix == previous.mix;

        if (! unchanged)
            applyControls (c);

        // A run lasts while the controls keep their very bits: applying them again would
        // change nothing. (A run may also start where they stay equal: -0 after 0.)
        auto end = i + 1;

        // Most often they hold still to the end: one comparison of the rest against
        // itself shifted by a sample finds that.
        if (std::memcmp (controls + end, controls + i, (n - end) * sizeof (c)) == 0)
            end = n;

        while (end < n && std::memcmp (&controls[end], &c, sizeof (c)) == 0)
            ++end;

        auto& run = controlRuns[static_cast<size_t> (numRuns++)];
        run = { static_cast<int> (i), static_cast<int> (end), c.negMix, c.mix, {} };

        for (size_t b = 0; b < bands.size(); ++b)
            run.gains[b] = { bands[b].getDriveGain(), bands[b].getInverseDriveGain(), bands[b].getMakeupGain() };

        std::fill (lanes.parallelOff + i, lanes.parallelOff + end, c.negMix == 0.0);
        parallelRuns = parallelRuns || c.negMix != 0.0;
        i = end;
    }

    // Within a block only the four controls change, and they touch no unit: the lanes
    // keep the state from run to run unless the parallel negators join or leave.
    if (! lanesHoldState || parallelRuns != lanesHaveParallelNegators)
    {
        if (lanesHoldState)
            scatterLanes();

        lanesHoldState = gatherLanes (parallelRuns);
        lanesHaveParallelNegators = parallelRuns;

        if (! lanesHoldState)
        {
            processBlockPerSample (left, right, controls, numSamples);
            return;
        }
    }

    const auto target = lanes.getTarget();

    // The crossovers' recursion runs alone; the links, free of it, then overlap from
    // sample to sample.
    if (numBands >= 2 && target == DynamicsLanes::Target::avx512)
    {
        CrossoverLanes::split (crossoverFilters, numBands, left, right, splitScratch.data(), numSamples);
    }
    else
    {
        for (size_t i = 0; i < n; ++i)
            splitScratch[i] = splitSample (left[i], right[i]);
    }

    DynamicsBandLanes::writeSideChains (target, splitScratch.data(), { numBands, stereoLink, bandLink },
                                        controlRuns.data(), numRuns, lanes.sideChains);
    lanes.process (numSamples);
    DynamicsBandLanes::mixBands (target, splitScratch.data(), lanes.gainOutput, laneOf, controlRuns.data(), numRuns,
                                 numBands, left, right);
}

bool MultibandDynamics::gatherLanes (bool parallelRuns) noexcept
{
    // The lanes take each power the same way in every lane: the units in use must agree.
    const auto& reference = bands[1].units[1];
    const auto lowPower = reference.lowFollower.detectionPower;
    const auto highPower = reference.highFollower.detectionPower;
    const auto responsePower = reference.responsePower;

    lanes.lowDetection = DynamicsLanes::raiseSteps (lowPower);
    lanes.highDetection = DynamicsLanes::raiseSteps (highPower);
    lanes.lowRestore = DynamicsLanes::restoreSteps (lowPower);
    lanes.highRestore = DynamicsLanes::restoreSteps (highPower);
    lanes.responsePower = DynamicsLanes::raiseSteps (responsePower);

    for (const auto* steps : { &lanes.lowDetection, &lanes.highDetection, &lanes.lowRestore, &lanes.highRestore,
                               &lanes.responsePower })
        if (! isWithinLimits (*steps))
            return false;

    int numLanes = 0;

    for (auto& band : laneOf)
        band.fill (DynamicsLanes::unityColumn);

    for (auto b = firstBand(); b <= lastBand(); ++b)
    {
        for (size_t u = 0; u < 4; ++u)
        {
            const auto& unit = bands[b].units[u];

            // A resting unit passes its input; the parallel negator rests while mixed out.
            if (unit.isIdle() || (u == parallelNegator && ! parallelRuns))
                continue;

            if (unit.lowFollower.detectionPower != lowPower || unit.highFollower.detectionPower != highPower
                || unit.responsePower != responsePower)
                return false;

            laneOf[b][u] = numLanes;

            for (int c = 0; c < 2; ++c)
            {
                laneSources[static_cast<size_t> (numLanes)] = { b, u, c };
                lanes.sideChainOf[numLanes] = static_cast<std::int64_t> (b * 2) + c;
                gatherUnit (lanes, numLanes, unit, c, u == parallelNegator);
                ++numLanes;
            }
        }
    }

    lanes.numLanes = numLanes;
    lanes.fillPadding();
    return true;
}

void MultibandDynamics::scatterLanes() noexcept
{
    for (int lane = 0; lane < lanes.numLanes; ++lane)
    {
        const auto& source = laneSources[static_cast<size_t> (lane)];
        auto& unit = bands[source.band].units[source.unit];

        unit.setChannelState (source.channel, { lanes.rows[DynamicsLanes::gain][lane],
                                                lanes.rows[DynamicsLanes::slopeState][lane],
                                                lanes.rows[DynamicsLanes::sag][lane] });
        scatterFollower (lanes, DynamicsLanes::lowFollowerBase, lane, unit.lowFollower, source.channel);
        scatterFollower (lanes, DynamicsLanes::highFollowerBase, lane, unit.highFollower, source.channel);
    }
}
