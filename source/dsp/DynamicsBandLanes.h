#pragma once

#include "dsp/CrossoverFilter.h"
#include "dsp/DynamicsBand.h"
#include "dsp/DynamicsLanes.h"

#include <array>

#include <emmintrin.h>

/** The per-sample work of the dynamics engine around its lane kernel: the side chains
    linked across channels and bands and driven into the lanes' inputs before the
    kernel, and after it each band's gains multiplied into the band signal, the parallel
    negator mixed in and the bands summed.

    A sample's band signals, three bands of two channels, are six doubles side by side,
    and so are its side chains and its bands' outputs. Where the lanes run their AVX-512
    kernel these loops take a whole sample in one AVX-512 register: the same operations
    in the same order, unfused, so the results are bit for bit those of the per-sample
    code (linkSample, and the SSE2 mix of both channels) that the other instruction
    sets run sample after sample.

    The controls arrive as runs of samples that share them: drive, make-up, the negator
    mix and the dry/wet mix usually hold still for a whole block.
*/
class DynamicsBandLanes
{
public:
    /** Per band and channel: [band][channel]. */
    using BandSamples = std::array<std::array<double, 2>, 3>;
    using Stereo = CrossoverFilter::Stereo;
    /** The left channel's lane of each [band][unit] in a gain row (the right channel's is
        the next one), or DynamicsLanes::unityColumn for a unit that rests. */
    using LaneMap = std::array<std::array<int, 4>, 3>;

    /** The bands in use and how their side chains are linked (both links 0 to 1). */
    struct Links
    {
        int numBands;
        double stereoLink, bandLink;
    };

    /** A band's drive, inverse drive and make-up gain. */
    struct BandGains
    {
        double drive, inverseDrive, makeup;
    };

    /** Samples start to end - 1, over which the controls stay the same. */
    struct ControlRun
    {
        int start, end;
        double negMix, mix;
        std::array<BandGains, 3> gains;
    };

    /** The unit of each band that runs in parallel to the serial chain (DynamicsBand::units). */
    static constexpr size_t parallelNegator = 3;

    static constexpr size_t firstBand (int numBands) noexcept { return numBands == 3 ? 0 : 1; }
    static constexpr size_t lastBand (int numBands) noexcept { return numBands >= 2 ? 2 : 1; }

    /** One sample's side chains: each band's magnitudes linked across the two channels,
        then across the bands, each with its own band signal's sign. Bands not in use are 0. */
    static BandSamples linkSample (const BandSamples& split, const Links& links) noexcept;

    /** Sums the outputs of the bands in use: band 0 + (band 1 + band 2). */
    template <typename Value>
    static Value sumBands (const std::array<Value, 3>& out, int numBands) noexcept
    {
        if (numBands == 3)
            return out[0] + (out[1] + out[2]);
        if (numBands == 2)
            return out[1] + out[2];
        return out[1];
    }

    /** Writes the side-chain slots (band * 2 + channel) of every sample of the runs:
        linkSample times the band's drive. Slots 6 and 7 may be overwritten. */
    static void writeSideChains (DynamicsLanes::Target target, const BandSamples* split, const Links& links,
                                 const ControlRun* runs, int numRuns,
                                 double (*sideChains)[DynamicsLanes::sideChainSlots]) noexcept;

    /** Writes each sample's bands' outputs, summed, into left and right: per band the
        serial chain's three gains multiplied in the order of its stages, the parallel
        negator's gain while it is mixed in, then DynamicsBand::mixOutput. */
    static void mixBands (DynamicsLanes::Target target, const BandSamples* split,
                          const double (*gains)[DynamicsLanes::stride], const LaneMap& laneOf,
                          const ControlRun* runs, int numRuns, int numBands, double* left, double* right) noexcept;
};

//==============================================================================
inline DynamicsBandLanes::BandSamples DynamicsBandLanes::linkSample (const BandSamples& split, const Links& links) noexcept
{
    // Both channels at once in the two lanes of an SSE2 register. std::max (a, b) is
    // _mm_max_pd (b, a), NaNs included, so this is the per-channel arithmetic exactly.
    const auto signBit = _mm_set1_pd (-0.0);
    const auto stereo = _mm_set1_pd (links.stereoLink);
    const auto unlinked = _mm_set1_pd (1.0 - links.stereoLink);
    const auto band = _mm_set1_pd (links.bandLink);
    const auto unbanded = _mm_set1_pd (1.0 - links.bandLink);
    const auto first = firstBand (links.numBands);
    const auto last = lastBand (links.numBands);
    __m128d signal[3] {}, detection[3] {};

    for (auto b = first; b <= last; ++b)
    {
        signal[b] = _mm_loadu_pd (split[b].data());
        const auto magnitude = _mm_andnot_pd (signBit, signal[b]);
        // Both lanes: the larger of the right and the left magnitude.
        const auto linked = _mm_max_pd (_mm_unpacklo_pd (magnitude, magnitude), _mm_unpackhi_pd (magnitude, magnitude));
        detection[b] = _mm_add_pd (_mm_mul_pd (magnitude, unlinked), _mm_mul_pd (stereo, linked));
    }

    auto loudest = detection[1];

    if (links.numBands >= 2)
        loudest = _mm_max_pd (detection[1], detection[2]);
    if (links.numBands == 3)
        loudest = _mm_max_pd (loudest, detection[0]);

    BandSamples side {};

    for (auto b = first; b <= last; ++b)
    {
        const auto level = _mm_add_pd (_mm_mul_pd (detection[b], unbanded), _mm_mul_pd (band, loudest));
        _mm_storeu_pd (side[b].data(), _mm_or_pd (_mm_andnot_pd (signBit, level), _mm_and_pd (signBit, signal[b])));
    }

    return side;
}
