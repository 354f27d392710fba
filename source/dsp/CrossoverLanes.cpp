/*
 * Runs the dynamics engine's crossover split for a block with AVX-512. The six CrossoverFilter
 * objects form two ranks of three, and each rank's coefficients and states are packed into
 * eight-lane registers, one filter's left and right channel per lane pair. readRank and loadRank
 * copy them in; the sample loop runs the first rank on the input and, for three bands, the second
 * rank on the first rank's outputs. storeRank and writeRank then copy the states back, so the
 * filters' own methods carry on from where the block ended.
 */
#include "dsp/CrossoverLanes.h"

#include <immintrin.h>

#include <cstddef>

// The filters' sums and products stay separate operations, as in the SSE2 code they
// must match (GCC would otherwise fuse them here).
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC optimize ("fp-contract=off")
#endif

// Lets these functions use AVX-512 instructions whatever the file's baseline target is.
#define QUENFOLD_AVX512 __attribute__ ((target ("avx512f,avx512dq,avx512vl")))

namespace
{
/** The filters of one rank: lanes 2j and 2j + 1 are filter j's left and right channel. */
struct Rank
{
    // Lanes 6 and 7 carry no filter: they are computed, but their results are never written to the
    // filters or the bands.
    __m512d g, r2PlusG, h, s1, s2, s3, s4;
    __mmask8 lowpass;
};

// Filters 1, 3 and 5 run on the input; filters 0, 2 and 4 each take the output of the filter in
// the same lane pair, that is 1, 3 and 5 respectively.
constexpr size_t inputRank[3] { 1, 3, 5 };
constexpr size_t outputRank[3] { 0, 2, 4 };

QUENFOLD_AVX512 Rank loadRank (const std::array<CrossoverFilter, 6>& filters, const size_t (&indices)[3]) noexcept
{
    const auto rank = CrossoverLanes::readRank (filters, indices);
    const auto& v = rank.values;
    return { _mm512_load_pd (v[0]), _mm512_load_pd (v[1]), _mm512_load_pd (v[2]), _mm512_load_pd (v[3]),
             _mm512_load_pd (v[4]), _mm512_load_pd (v[5]), _mm512_load_pd (v[6]),
             static_cast<__mmask8> (rank.lowpass) };
}

QUENFOLD_AVX512 void storeRank (const Rank& rank, std::array<CrossoverFilter, 6>& filters, const size_t (&indices)[3],
                                size_t firstFilter) noexcept
{
    // _mm512_store_pd needs 64-byte-aligned memory.
    alignas (64) double states[4][8];
    _mm512_store_pd (states[0], rank.s1);
    _mm512_store_pd (states[1], rank.s2);
    _mm512_store_pd (states[2], rank.s3);
    _mm512_store_pd (states[3], rank.s4);
    CrossoverLanes::writeRank (states, filters, indices, firstFilter);
}

/** One second-order section, as CrossoverFilter::step computes it. */
QUENFOLD_AVX512 inline void section (const Rank& r, __m512d input, __m512d& s1, __m512d& s2, __m512d& yH, __m512d& yL) noexcept
{
    // (R2 + g) is stored as one value, as CrossoverFilter computes it before multiplying, and the
    // sums run in the same order, so the rounding follows CrossoverFilter::step.
    yH = _mm512_mul_pd (_mm512_sub_pd (_mm512_sub_pd (input, _mm512_mul_pd (r.r2PlusG, s1)), s2), r.h);
    const auto gH = _mm512_mul_pd (r.g, yH);
    const auto yB = _mm512_add_pd (gH, s1);
    const auto gB = _mm512_mul_pd (r.g, yB);
    yL = _mm512_add_pd (gB, s2);
    s1 = _mm512_add_pd (gH, yB);
    s2 = _mm512_add_pd (gB, yL);
}

QUENFOLD_AVX512 inline __m512d step (Rank& r, __m512d input) noexcept
{
    __m512d yH, yL;
    section (r, input, r.s1, r.s2, yH, yL);
    // Lowpass lanes feed the second section their low-pass output and the others their high-pass
    // output, as secondInput does.
    section (r, _mm512_mask_blend_pd (r.lowpass, yH, yL), r.s3, r.s4, yH, yL);
    return _mm512_mask_blend_pd (r.lowpass, yH, yL);
}

QUENFOLD_AVX512 void splitAvx512 (std::array<CrossoverFilter, 6>& filters, bool threeBands, const double* left,
                                  const double* right, CrossoverLanes::BandSamples* bands, int numSamples) noexcept
{
    auto first = loadRank (filters, inputRank);
    auto second = loadRank (filters, outputRank);
    // The lanes are listed from lane 7 down: lanes 0 to 5 alternate left and right, and lanes 6
    // and 7 take the zeros of the widened register.
    const auto pairs = _mm512_set_epi64 (7, 6, 1, 0, 1, 0, 1, 0);
    // Two bands: band 0 is 0, bands 1 and 2 are filters 3 and 5.
    constexpr __mmask8 upperBands = 0x3c;
    // Only lanes 0 to 5 reach memory, six doubles per sample.
    constexpr __mmask8 sixLanes = 0x3f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto input = _mm512_permutexvar_pd (pairs, _mm512_zextpd128_pd512 (_mm_set_pd (right[i], left[i])));
        auto* out = bands[i][0].data();

        if (threeBands)
            _mm512_mask_storeu_pd (out, sixLanes, step (second, step (first, input)));
        else
            _mm512_mask_storeu_pd (out, sixLanes, _mm512_maskz_mov_pd (upperBands, step (first, input)));
    }

    // With two bands, filter 1's output was discarded, so its state is not written back
    // (firstFilter 1); the second rank is stored only if it ran.
    storeRank (first, filters, inputRank, threeBands ? 0 : 1);

    if (threeBands)
        storeRank (second, filters, outputRank, 0);
}
} // namespace

void CrossoverLanes::split (std::array<CrossoverFilter, 6>& filters, int numBands, const double* left,
                            const double* right, BandSamples* bands, int numSamples) noexcept
{
    // Any band count other than 3 takes the two-band path.
    splitAvx512 (filters, numBands == 3, left, right, bands, numSamples);
}

CrossoverLanes::RankValues CrossoverLanes::readRank (const std::array<CrossoverFilter, 6>& filters,
                                                     const size_t (&indices)[3]) noexcept
{
    RankValues rank;

    for (size_t j = 0; j < 3; ++j)
    {
        const auto& f = filters[indices[j]];

        for (size_t c = 0; c < 2; ++c)
        {
            const auto lane = 2 * j + c;
            rank.values[0][lane] = f.g;
            rank.values[1][lane] = f.R2 + f.g;
            rank.values[2][lane] = f.h;
            rank.values[3][lane] = f.s1[c];
            rank.values[4][lane] = f.s2[c];
            rank.values[5][lane] = f.s3[c];
            rank.values[6][lane] = f.s4[c];

            // A lowpass filter at indices[1], for example, sets bits 2 and 3.
            if (f.type == CrossoverFilter::Type::lowpass)
                rank.lowpass |= 1u << lane;
        }
    }

    return rank;
}

void CrossoverLanes::writeRank (const double (&states)[4][8], std::array<CrossoverFilter, 6>& filters,
                                const size_t (&indices)[3], size_t firstFilter) noexcept
{
    for (size_t j = firstFilter; j < 3; ++j)
    {
        auto& f = filters[indices[j]];
        const auto lane = 2 * j;
        // Lane pair 2j, 2j + 1 returns to filter j's left and right channel.
        f.s1 = CrossoverFilter::Stereo { states[0][lane], states[0][lane + 1] };
        f.s2 = CrossoverFilter::Stereo { states[1][lane], states[1][lane + 1] };
        f.s3 = CrossoverFilter::Stereo { states[2][lane], states[2][lane + 1] };
        f.s4 = CrossoverFilter::Stereo { states[3][lane], states[3][lane + 1] };
    }
}
