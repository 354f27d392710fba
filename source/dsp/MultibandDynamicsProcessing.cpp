// The audio processing of the dynamics engine: processSample, one stereo sample
// through the crossovers, the side-chain links and the bands; and the block path,
// the same processing with the gain units of all bands and both channels advanced
// side by side in vectors. They share the split, the links and the sum, and live in
// one file so that those inline into both.
//
// The block path, per run of up to DynamicsLanes::maxSamples samples:
//  1. the per-sample controls reach the bands, and each band's drive, inverse drive
//     and make-up gain are noted per sample;
//  2. the running units' settings and state are copied into lanes;
//  3. the crossovers split each sample and the side chains are linked, as in
//     processSample, giving each lane its side-chain input;
//  4. the lane kernel computes every unit's gain for every sample;
//  5. each band's serial chain multiplies its gains into the band signal in the
//     order of processSample, the parallel negator is mixed in and the bands summed;
//  6. the lanes' state goes back into the units.

#include "dsp/CrossoverLanes.h"
#include "dsp/MultibandDynamics.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

namespace
{
constexpr size_t parallelNegator = 3;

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
    set (DynamicsLanes::adaptMinimum, follower.getAdaptMinimum());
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

MultibandDynamics::BandSamples MultibandDynamics::linkSideChains (const BandSamples& split) const noexcept
{
    // Both channels at once in the two lanes of an SSE2 register. std::max (a, b) is
    // _mm_max_pd (b, a), NaNs included, so this is the per-channel arithmetic exactly.
    const auto signBit = _mm_set1_pd (-0.0);
    const auto stereo = _mm_set1_pd (stereoLink);
    const auto unlinked = _mm_set1_pd (1.0 - stereoLink);
    const auto band = _mm_set1_pd (bandLink);
    const auto unbanded = _mm_set1_pd (1.0 - bandLink);
    __m128d signal[3] {}, detection[3] {};

    for (auto b = firstBand(); b <= lastBand(); ++b)
    {
        signal[b] = _mm_loadu_pd (split[b].data());
        const auto magnitude = _mm_andnot_pd (signBit, signal[b]);
        // Both lanes: the larger of the right and the left magnitude.
        const auto linked = _mm_max_pd (_mm_unpacklo_pd (magnitude, magnitude), _mm_unpackhi_pd (magnitude, magnitude));
        detection[b] = _mm_add_pd (_mm_mul_pd (magnitude, unlinked), _mm_mul_pd (stereo, linked));
    }

    auto loudest = detection[1];

    if (numBands >= 2)
        loudest = _mm_max_pd (detection[1], detection[2]);
    if (numBands == 3)
        loudest = _mm_max_pd (loudest, detection[0]);

    BandSamples side {};

    // Each side chain keeps its own band signal's sign.
    for (auto b = firstBand(); b <= lastBand(); ++b)
    {
        const auto level = _mm_add_pd (_mm_mul_pd (detection[b], unbanded), _mm_mul_pd (band, loudest));
        _mm_storeu_pd (side[b].data(), _mm_or_pd (_mm_andnot_pd (signBit, level), _mm_and_pd (signBit, signal[b])));
    }

    return side;
}

template <typename Value>
Value MultibandDynamics::sumBands (const std::array<Value, 3>& out) const noexcept
{
    if (numBands == 3)
        return out[0] + (out[1] + out[2]);
    if (numBands == 2)
        return out[1] + out[2];
    return out[1];
}

void MultibandDynamics::processSample (double& left, double& right) noexcept
{
    const auto split = splitSample (left, right);
    const auto side = linkSideChains (split);
    double* const samples[2] { &left, &right };

    for (size_t ch = 0; ch < 2; ++ch)
    {
        std::array<double, 3> out {};

        // Bands in the order 1, 2, 0.
        for (auto b : { size_t { 1 }, size_t { 2 }, size_t { 0 } })
            if (b >= firstBand() && b <= lastBand())
                out[b] = bands[b].processSample (static_cast<int> (ch), split[b][ch], side[b][ch]);

        *samples[ch] = sumBands (out);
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

    for (size_t i = 0; i < n; ++i)
    {
        // Unchanged controls leave every band as it is (the setters skip equal values).
        const auto& c = controls[i];
        const auto& previous = controls[i > 0 ? i - 1 : 0];
        const auto unchanged = i > 0 && c.driveDB == previous.driveDB && c.negMix == previous.negMix
                               && c.makeupDB == previous.makeupDB && c.mix == previous.mix;

        if (unchanged)
        {
            gainScratch[i] = gainScratch[i - 1];
        }
        else
        {
            applyControls (c);

            for (size_t b = 0; b < bands.size(); ++b)
                gainScratch[i][b] = { bands[b].getDriveGain(), bands[b].getInverseDriveGain(), bands[b].getMakeupGain() };
        }

        lanes.parallelOff[i] = controls[i].negMix == 0.0;
        parallelRuns = parallelRuns || ! lanes.parallelOff[i];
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

    // The crossovers' recursion runs alone; the links, free of it, then overlap from
    // sample to sample.
    if (numBands >= 2 && lanes.getTarget() == DynamicsLanes::Target::avx512)
    {
        CrossoverLanes::split (crossoverFilters, numBands, left, right, splitScratch.data(), numSamples);
    }
    else
    {
        for (size_t i = 0; i < n; ++i)
            splitScratch[i] = splitSample (left[i], right[i]);
    }

    for (size_t i = 0; i < n; ++i)
    {
        const auto side = linkSideChains (splitScratch[i]);

        for (size_t b = 0; b < 3; ++b)
            for (size_t ch = 0; ch < 2; ++ch)
                lanes.sideChains[i][b * 2 + ch] = gainScratch[i][b].drive * side[b][ch];
    }

    lanes.process (numSamples);

    // Both channels at once, in the two lanes of an SSE2 register: a unit's right
    // channel has the lane after its left one's (the unity columns come in a pair too).
    using Stereo = CrossoverFilter::Stereo;
    const auto pair = [] (const double* p) noexcept {
        Stereo v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    };

    for (size_t i = 0; i < n; ++i)
    {
        const double* const gain = lanes.gainOutput[i];
        const auto negMix = controls[i].negMix;
        std::array<Stereo, 3> out {};

        for (auto b = firstBand(); b <= lastBand(); ++b)
        {
            const auto& lane = laneOf[b];
            const auto s = pair (splitScratch[i][b].data());
            const auto in = gainScratch[i][b].drive * s;

            // The serial chain multiplies in the order of its stages, as processSample does.
            auto y = pair (gain + lane[0]) * in;
            y = pair (gain + lane[1]) * y;
            y = pair (gain + lane[2]) * y;
            Stereo p {};

            if (negMix != 0.0)
                p = pair (gain + lane[parallelNegator]) * in;

            out[b] = DynamicsBand::mixOutput (y, p, s, negMix, controls[i].mix, gainScratch[i][b].inverseDrive,
                                              gainScratch[i][b].makeup);
        }

        const auto sum = sumBands (out);
        left[i] = sum[0];
        right[i] = sum[1];
    }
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
