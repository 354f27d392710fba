// Compiled with -ffp-contract=off (see CMakeLists.txt): the AVX-512 loops must multiply,
// then add, as the SSE2 code they match does, never fuse the two.

#include "dsp/DynamicsBandLanes.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define QUENFOLD_AVX512 __attribute__ ((target ("avx512f,avx512dq,avx512vl")))

namespace
{
using BandSamples = DynamicsBandLanes::BandSamples;
using ControlRun = DynamicsBandLanes::ControlRun;
using LaneMap = DynamicsBandLanes::LaneMap;
using Stereo = DynamicsBandLanes::Stereo;

constexpr auto parallelNegator = DynamicsBandLanes::parallelNegator;

//==============================================================================
void writeSideChainsPerSample (const BandSamples* split, const DynamicsBandLanes::Links& links, const ControlRun& run,
                               double (*sideChains)[DynamicsLanes::sideChainSlots]) noexcept
{
    for (auto i = run.start; i < run.end; ++i)
    {
        const auto s = static_cast<size_t> (i);
        const auto side = DynamicsBandLanes::linkSample (split[s], links);

        for (size_t b = 0; b < 3; ++b)
            for (size_t ch = 0; ch < 2; ++ch)
                sideChains[s][b * 2 + ch] = run.gains[b].drive * side[b][ch];
    }
}

void mixBandsPerSample (const BandSamples* split, const double (*gains)[DynamicsLanes::stride], const LaneMap& laneOf,
                        const ControlRun& run, int numBands, double* left, double* right) noexcept
{
    // Both channels at once, in the two lanes of an SSE2 register: a unit's right
    // channel has the lane after its left one's (the unity columns come in a pair too).
    const auto pair = [] (const double* p) noexcept {
        Stereo v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    };
    const auto negMix = run.negMix;

    for (auto i = run.start; i < run.end; ++i)
    {
        const auto s = static_cast<size_t> (i);
        const double* const gain = gains[s];
        std::array<Stereo, 3> out {};

        for (auto b = DynamicsBandLanes::firstBand (numBands); b <= DynamicsBandLanes::lastBand (numBands); ++b)
        {
            const auto& lane = laneOf[b];
            const auto& bandGains = run.gains[b];
            const auto x = pair (split[s][b].data());
            const auto in = bandGains.drive * x;

            // The serial chain multiplies in the order of its stages, as processSample does.
            auto y = pair (gain + lane[0]) * in;
            y = pair (gain + lane[1]) * y;
            y = pair (gain + lane[2]) * y;
            Stereo p {};

            if (negMix != 0.0)
                p = pair (gain + lane[parallelNegator]) * in;

            out[b] = DynamicsBand::mixOutput (y, p, x, negMix, run.mix, bandGains.inverseDrive, bandGains.makeup);
        }

        const auto sum = DynamicsBandLanes::sumBands (out, numBands);
        left[i] = sum[0];
        right[i] = sum[1];
    }
}

//==============================================================================
// One sample in an AVX-512 register: lanes 2b and 2b + 1 are band b's left and right
// channel, lanes 6 and 7 are unused. Each operation below is the SSE2 code's, lane for lane.

constexpr __mmask8 sixLanes = 0x3f;

/** The lanes of the bands in use. */
constexpr __mmask8 bandLanes (int numBands)
{
    return numBands == 3 ? 0x3f : (numBands == 2 ? 0x3c : 0x0c);
}

/** One value per band, in both channels' lanes. */
QUENFOLD_AVX512 inline __m512d perBand (const ControlRun& run, double DynamicsBandLanes::BandGains::*gain) noexcept
{
    const auto& g = run.gains;
    return _mm512_setr_pd (g[0].*gain, g[0].*gain, g[1].*gain, g[1].*gain, g[2].*gain, g[2].*gain, 0.0, 0.0);
}

template <int numBands>
QUENFOLD_AVX512 void writeSideChainsAvx512 (const BandSamples* split, const DynamicsBandLanes::Links& links,
                                            const ControlRun* runs, int numRuns,
                                            double (*sideChains)[DynamicsLanes::sideChainSlots]) noexcept
{
    const auto signBit = _mm512_set1_pd (-0.0);
    const auto stereo = _mm512_set1_pd (links.stereoLink);
    const auto unlinked = _mm512_set1_pd (1.0 - links.stereoLink);
    const auto band = _mm512_set1_pd (links.bandLink);
    const auto unbanded = _mm512_set1_pd (1.0 - links.bandLink);

    for (int r = 0; r < numRuns; ++r)
    {
        const auto drive = perBand (runs[r], &DynamicsBandLanes::BandGains::drive);

        for (auto i = runs[r].start; i < runs[r].end; ++i)
        {
            const auto s = static_cast<size_t> (i);
            const auto signal = _mm512_maskz_loadu_pd (sixLanes, split[s][0].data());
            const auto magnitude = _mm512_andnot_pd (signBit, signal);
            // Both lanes of a band: the larger of the right and the left magnitude.
            const auto linked = _mm512_max_pd (_mm512_permute_pd (magnitude, 0x00), _mm512_permute_pd (magnitude, 0xff));
            const auto detection = _mm512_add_pd (_mm512_mul_pd (magnitude, unlinked), _mm512_mul_pd (stereo, linked));

            // Band 1, then band 2 and band 0, copied into every band's lanes.
            auto loudest = _mm512_shuffle_f64x2 (detection, detection, 0x55);

            if constexpr (numBands >= 2)
                loudest = _mm512_max_pd (loudest, _mm512_shuffle_f64x2 (detection, detection, 0xaa));
            if constexpr (numBands == 3)
                loudest = _mm512_max_pd (loudest, _mm512_shuffle_f64x2 (detection, detection, 0x00));

            const auto level = _mm512_add_pd (_mm512_mul_pd (detection, unbanded), _mm512_mul_pd (band, loudest));
            // Bands not in use have no side chain.
            const auto side = _mm512_maskz_or_pd (bandLanes (numBands), _mm512_andnot_pd (signBit, level),
                                                  _mm512_and_pd (signBit, signal));
            // Slots 6 and 7 belong to no band; they get 0 (a masked store costs more).
            _mm512_storeu_pd (sideChains[s], _mm512_mul_pd (drive, side));
        }
    }
}

/** Where each lane finds one unit's gain in a row of gains: its band's lane of that
    unit, left or right. The lanes of a unit that rests take no gain: the unity columns'
    1 would leave the signal as it is, and so does leaving the lane out of the product. */
struct GainPick
{
    __m512i index;
    __mmask8 running, inThirdQuarter;
};

QUENFOLD_AVX512 GainPick pickGains (const LaneMap& laneOf, size_t unit) noexcept
{
    static_assert (DynamicsLanes::maxLanes <= 3 * DynamicsLanes::stride / 4 && DynamicsLanes::unityColumn >= DynamicsLanes::maxLanes,
                   "the lanes fill at most three quarters of a row, the unity columns lie beyond them");
    alignas (64) std::int64_t index[8];

    for (size_t b = 0; b < 4; ++b)
    {
        // Lanes 6 and 7 rest.
        const auto lane = b < 3 ? laneOf[b][unit] : DynamicsLanes::unityColumn;
        index[2 * b] = lane;
        index[2 * b + 1] = lane + 1;
    }

    const auto v = _mm512_load_si512 (index);
    const auto running = _mm512_cmplt_epi64_mask (v, _mm512_set1_epi64 (DynamicsLanes::maxLanes));
    return { v, running, _mm512_mask_cmpge_epi64_mask (running, v, _mm512_set1_epi64 (DynamicsLanes::stride / 2)) };
}

/** The unit's gains from the first three quarters of a row (which hold every lane). */
QUENFOLD_AVX512 inline __m512d gather (const __m512d (&row)[3], const GainPick& pick) noexcept
{
    return _mm512_mask_permutexvar_pd (_mm512_permutex2var_pd (row[0], pick.index, row[1]), pick.inThirdQuarter,
                                       pick.index, row[2]);
}

/** x times the unit's gain in the lanes where it runs, x itself where it rests. x is a
    product, never a signalling NaN, so 1 * x would have the very same bits. */
QUENFOLD_AVX512 inline __m512d applyGain (const __m512d (&row)[3], const GainPick& pick, __m512d x) noexcept
{
    return _mm512_mask_mul_pd (x, pick.running, gather (row, pick), x);
}

template <int numBands>
QUENFOLD_AVX512 void mixBandsAvx512 (const BandSamples* split, const double (*gains)[DynamicsLanes::stride],
                                     const LaneMap& laneOf, const ControlRun* runs, int numRuns, double* left,
                                     double* right) noexcept
{
    static_assert (DynamicsLanes::stride == 32, "a row of gains is four AVX-512 registers");
    const GainPick picks[4] { pickGains (laneOf, 0), pickGains (laneOf, 1), pickGains (laneOf, 2),
                              pickGains (laneOf, parallelNegator) };

    for (int r = 0; r < numRuns; ++r)
    {
        const auto& run = runs[r];
        const auto drive = perBand (run, &DynamicsBandLanes::BandGains::drive);
        const auto inverseDrive = perBand (run, &DynamicsBandLanes::BandGains::inverseDrive);
        const auto makeup = perBand (run, &DynamicsBandLanes::BandGains::makeup);
        const auto serialShare = _mm512_set1_pd (1.0 - run.negMix);
        const auto negatorShare = _mm512_set1_pd (run.negMix);
        const auto wet = _mm512_set1_pd (run.mix);
        const auto dry = _mm512_set1_pd (1.0 - run.mix);
        // The parallel negator rests while it is mixed out: its term is 0 then.
        const __mmask8 negatorRuns = run.negMix != 0.0 ? 0xff : 0x00;

        for (auto i = run.start; i < run.end; ++i)
        {
            const auto s = static_cast<size_t> (i);
            const __m512d row[3] { _mm512_loadu_pd (gains[s]), _mm512_loadu_pd (gains[s] + 8),
                                   _mm512_loadu_pd (gains[s] + 16) };
            const auto signal = _mm512_maskz_loadu_pd (sixLanes, split[s][0].data());
            const auto in = _mm512_mul_pd (drive, signal);

            auto y = applyGain (row, picks[0], in);
            y = applyGain (row, picks[1], y);
            y = applyGain (row, picks[2], y);
            const auto p = _mm512_maskz_mov_pd (negatorRuns, applyGain (row, picks[3], in));

            // DynamicsBand::mixOutput, operation for operation.
            const auto mixed = _mm512_add_pd (_mm512_mul_pd (serialShare, y), _mm512_mul_pd (negatorShare, p));
            const auto made = _mm512_mul_pd (_mm512_mul_pd (_mm512_mul_pd (mixed, inverseDrive), makeup), wet);
            const auto out = _mm512_add_pd (made, _mm512_mul_pd (dry, signal));

            __m128d sum = _mm512_extractf64x2_pd (out, 1);

            if constexpr (numBands >= 2)
                sum = _mm_add_pd (sum, _mm512_extractf64x2_pd (out, 2));
            if constexpr (numBands == 3)
                sum = _mm_add_pd (_mm512_castpd512_pd128 (out), sum);

            _mm_storel_pd (left + i, sum);
            _mm_storeh_pd (right + i, sum);
        }
    }
}

} // namespace

void DynamicsBandLanes::writeSideChains (DynamicsLanes::Target target, const BandSamples* split, const Links& links,
                                         const ControlRun* runs, int numRuns,
                                         double (*sideChains)[DynamicsLanes::sideChainSlots]) noexcept
{
    if (target == DynamicsLanes::Target::avx512)
    {
        switch (links.numBands)
        {
            case 3: writeSideChainsAvx512<3> (split, links, runs, numRuns, sideChains); return;
            case 2: writeSideChainsAvx512<2> (split, links, runs, numRuns, sideChains); return;
            default: writeSideChainsAvx512<1> (split, links, runs, numRuns, sideChains); return;
        }
    }

    for (int r = 0; r < numRuns; ++r)
        writeSideChainsPerSample (split, links, runs[r], sideChains);
}

void DynamicsBandLanes::mixBands (DynamicsLanes::Target target, const BandSamples* split,
                                  const double (*gains)[DynamicsLanes::stride], const LaneMap& laneOf,
                                  const ControlRun* runs, int numRuns, int numBands, double* left, double* right) noexcept
{
    if (target == DynamicsLanes::Target::avx512)
    {
        switch (numBands)
        {
            case 3: mixBandsAvx512<3> (split, gains, laneOf, runs, numRuns, left, right); return;
            case 2: mixBandsAvx512<2> (split, gains, laneOf, runs, numRuns, left, right); return;
            default: mixBandsAvx512<1> (split, gains, laneOf, runs, numRuns, left, right); return;
        }
    }

    for (int r = 0; r < numRuns; ++r)
        mixBandsPerSample (split, gains, laneOf, runs[r], numBands, left, right);
}
