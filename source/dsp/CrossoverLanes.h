#pragma once

#include "dsp/CrossoverFilter.h"

#include <array>
#include <cstddef>

/** The dynamics engine's six crossover filters run side by side for a run of samples.

    The engine splits each sample with three pairs of filters: filters 1, 3 and 5 take
    the input, and filters 0, 2 and 4 take the outputs of 1, 3 and 5 (band 0, band 1
    and band 2). With both channels of each, each rank is six lanes of one AVX-512
    register, and a sample is two filter steps instead of six. The arithmetic is the
    filters' own, operation for operation and unfused, so the bands come out identical
    to CrossoverFilter::processStereo's; the filters' state is read at the start and
    written back at the end.
*/
class CrossoverLanes
{
public:
    /** Each sample's bands: band, then channel. */
    using BandSamples = std::array<std::array<double, 2>, 3>;

    /** Splits numSamples samples of left and right into bands as the engine's
        per-sample split does with two bands (filters 3 and 5; band 0 is 0) or three
        (all six); only the filters in use advance. The CPU must have AVX-512 (F, DQ
        and VL): the engine calls it where its lanes run their AVX-512 kernel. */
    static void split (std::array<CrossoverFilter, 6>& filters, int numBands, const double* left,
                       const double* right, BandSamples* bands, int numSamples) noexcept;

    /** One rank's filters lane by lane (filter j in lanes 2j and 2j + 1): g, R2 + g, h and
        the four states, and which lanes are low-pass. */
    struct RankValues
    {
        alignas (64) double values[7][8] {};
        unsigned lowpass = 0;
    };

    static RankValues readRank (const std::array<CrossoverFilter, 6>& filters, const size_t (&indices)[3]) noexcept;

    /** Writes the four states back into the rank's filters from filter firstFilter on. */
    static void writeRank (const double (&states)[4][8], std::array<CrossoverFilter, 6>& filters,
                           const size_t (&indices)[3], size_t firstFilter) noexcept;
};
