#include "dsp/HalfBandOversampler.h"

#include <cstring>

namespace
{
// The filters of JUCE's first 2x equiripple stage at maximum quality: transition
// widths and stopband attenuations as that stage receives them (float settings).
constexpr float upTransitionWidth = 0.10f * 0.5f;
constexpr float upStopbandDB = -90.0f;
constexpr float downTransitionWidth = 0.12f * 0.5f;
constexpr float downStopbandDB = -75.0f;

// The sums are written once for any vector width and compiled for SSE2 (every x86-64
// CPU), AVX2 and AVX-512; the widest the CPU offers is chosen at construction. Each
// lane adds its products one by one in the scalar order, so every width gives the
// same bits (this file is compiled without contraction into fused multiply-adds).
#define QUENFOLD_FIR_INLINE inline __attribute__ ((always_inline))

/** first[0 .. width) + last[0 .. width), lane by lane. */
template <typename Lanes>
QUENFOLD_FIR_INLINE void addLanes (Lanes& sum, const double* first, const double* last) noexcept
{
    Lanes a, b;
    std::memcpy (&a, first, sizeof (a));
    std::memcpy (&b, last, sizeof (b));
    sum = a + b;
}

/** For each output j of a chunk: 0 + sum over m of (first[j + m] + last[j - m]) * c[m],
    added in the order of m, exactly as the scalar FIR loop adds it. Several vectors
    of outputs run together so that the chains of additions overlap. */
template <typename Lanes, size_t vectors>
QUENFOLD_FIR_INLINE void symmetricSumsOfChunk (const double* first, const double* last, const double* c, size_t terms, double* out) noexcept
{
    constexpr auto width = sizeof (Lanes) / sizeof (double);
    Lanes sums[vectors] {};

    for (size_t m = 0; m < terms; ++m)
    {
        const Lanes tap = Lanes {} + c[m];

        for (size_t v = 0; v < vectors; ++v)
        {
            Lanes pair;
            addLanes (pair, first + m + v * width, last - m + v * width);
            sums[v] += pair * tap;
        }
    }

    std::memcpy (out, sums, sizeof (sums));
}

QUENFOLD_FIR_INLINE double symmetricSum (const double* first, const double* last, const double* c, size_t terms) noexcept
{
    auto sum = 0.0;

    for (size_t m = 0; m < terms; ++m)
        sum += (first[m] + last[-static_cast<std::ptrdiff_t> (m)]) * c[m];

    return sum;
}

/** symmetricSum for outputs 0 .. numOutputs - 1, the windows moving by one sample per output. */
template <typename Lanes, size_t vectors>
QUENFOLD_FIR_INLINE void symmetricSumsOfWidth (const double* first, const double* last, const double* c, size_t terms, double* out, size_t numOutputs) noexcept
{
    constexpr auto chunk = vectors * sizeof (Lanes) / sizeof (double);
    size_t i = 0;

    for (; i + chunk <= numOutputs; i += chunk)
        symmetricSumsOfChunk<Lanes, vectors> (first + i, last + i, c, terms, out + i);

    for (; i < numOutputs; ++i)
        out[i] = symmetricSum (first + i, last + i, c, terms);
}

using Sse2Lanes = double __attribute__ ((vector_size (16)));
using Avx2Lanes = double __attribute__ ((vector_size (32)));
using Avx512Lanes = double __attribute__ ((vector_size (64)));

void symmetricSumsSse2 (const double* first, const double* last, const double* c, size_t terms, double* out, size_t numOutputs) noexcept
{
    symmetricSumsOfWidth<Sse2Lanes, 8> (first, last, c, terms, out, numOutputs);
}

__attribute__ ((target ("avx2"))) void symmetricSumsAvx2 (const double* first, const double* last, const double* c, size_t terms, double* out, size_t numOutputs) noexcept
{
    symmetricSumsOfWidth<Avx2Lanes, 4> (first, last, c, terms, out, numOutputs);
}

__attribute__ ((target ("avx512f"))) void symmetricSumsAvx512 (const double* first, const double* last, const double* c, size_t terms, double* out, size_t numOutputs) noexcept
{
    symmetricSumsOfWidth<Avx512Lanes, 4> (first, last, c, terms, out, numOutputs);
}

/** The widest lanes (doubles per vector) this CPU runs, at most `limit`. */
size_t widestLanes (size_t limit) noexcept
{
    __builtin_cpu_init();

    if (limit >= 8 && __builtin_cpu_supports ("avx512f"))
        return 8;

    if (limit >= 4 && __builtin_cpu_supports ("avx2"))
        return 4;

    return 2;
}

/** Every other tap from the first (the taps in between are zero in a half-band
    filter, except the centre one), as far as the middle. */
std::vector<double> everyOtherTapToCentre (const juce::dsp::FIR::Coefficients<double>& design)
{
    const auto* taps = design.getRawCoefficients();
    const auto centre = (design.getFilterOrder() + 1) / 2;
    std::vector<double> result;

    for (size_t k = 0; k < centre; k += 2)
        result.push_back (taps[k]);

    return result;
}
} // namespace

HalfBandOversampler::HalfBandOversampler()
{
    using Design = juce::dsp::FilterDesign<double>;
    const auto up = Design::designFIRLowpassHalfBandEquirippleMethod (upTransitionWidth, upStopbandDB);
    const auto down = Design::designFIRLowpassHalfBandEquirippleMethod (downTransitionWidth, downStopbandDB);

    upOrder = up->getFilterOrder();
    downOrder = down->getFilterOrder();

    // The sums below rely on the half-band shape: odd length, centre tap at an odd index.
    jassert (upOrder % 4 == 2 && downOrder % 4 == 2);

    upCoefficients = everyOtherTapToCentre (*up);
    downCoefficients = everyOtherTapToCentre (*down);
    upCentre = up->getRawCoefficients()[(upOrder + 1) / 2];
    downCentre = down->getRawCoefficients()[(downOrder + 1) / 2];
    limitVectorWidth (8);
}

size_t HalfBandOversampler::limitVectorWidth (size_t maximumLanes) noexcept
{
    const auto lanes = widestLanes (maximumLanes);
    symmetricSums = lanes == 8 ? symmetricSumsAvx512 : lanes == 4 ? symmetricSumsAvx2 : symmetricSumsSse2;
    return lanes;
}

void HalfBandOversampler::prepare (int maximumBlockSize)
{
    maximumSamples = juce::jmax (0, maximumBlockSize);
    const auto samples = static_cast<size_t> (maximumSamples);

    oversampled.setSize (2, 2 * maximumSamples, false, true, false);

    for (auto& channel : channels)
    {
        channel.upHistory.assign (upHistoryLength() + samples, 0.0);
        channel.downEven.assign (downHistoryLength() + samples, 0.0);
        channel.downOdd.assign (oddDelay() + samples, 0.0);
    }

    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& channel : channels)
        for (auto* history : { &channel.upHistory, &channel.downEven, &channel.downOdd })
            std::fill (history->begin(), history->end(), 0.0);

    oversampled.clear();
}

double HalfBandOversampler::getLatencyInSamples() const noexcept
{
    return static_cast<double> (upOrder + downOrder) * 0.25;
}

juce::dsp::AudioBlock<double> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept
{
    const auto numSamples = juce::jmin (input.getNumSamples(), static_cast<size_t> (maximumSamples));
    const auto numChannels = juce::jmin (input.getNumChannels(), channels.size());
    const auto history = upHistoryLength();
    const auto terms = upCoefficients.size();
    const auto centreOffset = (upOrder / 2 + 1) / 2; // from the oldest sample of a window to the centre tap's
    constexpr size_t chunkLength = 64;
    double evenSamples[chunkLength];

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        auto* x = input.getChannelPointer (ch);
        auto* w = channels[ch].upHistory.data();
        auto* out = oversampled.getWritePointer (static_cast<int> (ch));

        for (size_t i = 0; i < numSamples; ++i)
            w[history + i] = 2 * x[i];

        for (size_t start = 0; start < numSamples; start += chunkLength)
        {
            const auto count = juce::jmin (chunkLength, numSamples - start);
            symmetricSums (w + start, w + start + history, upCoefficients.data(), terms, evenSamples, count);

            for (size_t j = 0; j < count; ++j)
            {
                out[2 * (start + j)] = evenSamples[j];
                out[2 * (start + j) + 1] = w[start + j + centreOffset] * upCentre;
            }
        }

        std::memmove (w, w + numSamples, history * sizeof (double));
    }

    return juce::dsp::AudioBlock<double> (oversampled).getSubsetChannelBlock (0, numChannels).getSubBlock (0, 2 * numSamples);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept
{
    const auto numSamples = juce::jmin (output.getNumSamples(), static_cast<size_t> (maximumSamples));
    const auto numChannels = juce::jmin (output.getNumChannels(), channels.size());
    const auto history = downHistoryLength();
    const auto delay = oddDelay();
    const auto terms = downCoefficients.size();

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        const auto* u = oversampled.getReadPointer (static_cast<int> (ch));
        auto* e = channels[ch].downEven.data();
        auto* o = channels[ch].downOdd.data();
        auto* y = output.getChannelPointer (ch);

        for (size_t i = 0; i < numSamples; ++i)
        {
            e[history + i] = u[2 * i];
            o[delay + i] = u[2 * i + 1];
        }

        symmetricSums (e, e + history, downCoefficients.data(), terms, y, numSamples);

        for (size_t i = 0; i < numSamples; ++i)
            y[i] += o[i] * downCentre;

        std::memmove (e, e + numSamples, history * sizeof (double));
        std::memmove (o, o + numSamples, delay * sizeof (double));
    }
}
