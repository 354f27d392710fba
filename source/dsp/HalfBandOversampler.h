#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** Stereo 2x oversampling with half-band equiripple FIR filters: the up filter
    interpolates the host-rate signal to twice the rate, the down filter removes
    everything above the host Nyquist before every other sample is kept.

    It computes exactly the samples of juce::dsp::Oversampling<double> with one
    filterHalfBandFIREquiripple stage at maximum quality: the same coefficients,
    designed by juce::dsp::FilterDesign from the same transition widths and
    attenuations, and for each output sample the same products summed in the same
    order. What differs is the bookkeeping around the sums: the filter history
    lives in one straight buffer per channel in front of the block's samples
    instead of being shifted by one place per sample, and several consecutive
    output samples are summed side by side in SIMD lanes, each lane doing the
    scalar arithmetic of its own sample.
*/
class HalfBandOversampler
{
public:
    /** Designs the two filters; allocates nothing else until prepare. */
    HalfBandOversampler();

    /** Sizes the buffers for stereo blocks of up to this many host-rate samples and clears the history. */
    void prepare (int maximumBlockSize);

    /** Forgets the filters' history, as after silence. */
    void reset() noexcept;

    /** Sums in vectors of at most this many doubles (8, 4 or 2), or fewer where the CPU
        lacks them, and returns the width chosen. The widest is chosen at construction;
        every width gives the same samples. */
    size_t limitVectorWidth (size_t maximumLanes) noexcept;

    /** Latency of the round trip in host-rate samples. */
    double getLatencyInSamples() const noexcept;

    /** Interpolates two host-rate channels to twice the rate. The returned block
        refers to this object's buffer and is valid until the next call. */
    juce::dsp::AudioBlock<double> processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept;

    /** Filters the twice-rate samples last returned by processSamplesUp (changed in
        place by the caller) and writes every other one of them to the output. */
    void processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept;

    /** out[j] = 0 + sum over m < terms of (first[j + m] + last[j - m]) * c[m], summed in
        the order of m, for j < numOutputs. */
    using SymmetricSums = void (*) (const double* first, const double* last, const double* c, size_t terms, double* out, size_t numOutputs) noexcept;

private:
    struct Channel
    {
        std::vector<double> upHistory;   // scaled inputs: the previous ones, then the block's
        std::vector<double> downEven;    // even twice-rate samples: the previous ones, then the block's
        std::vector<double> downOdd;     // odd twice-rate samples, delayed by the centre tap's distance
    };

    std::vector<double> upCoefficients, downCoefficients; // every other tap of each filter
    double upCentre = 0.0, downCentre = 0.0;              // the centre taps
    size_t upOrder = 0, downOrder = 0;

    juce::AudioBuffer<double> oversampled;
    std::array<Channel, 2> channels;
    int maximumSamples = 0;
    SymmetricSums symmetricSums = nullptr; // the widest vector form the CPU runs

    size_t upHistoryLength() const noexcept { return upOrder / 2; }
    size_t downHistoryLength() const noexcept { return downOrder / 2; }
    size_t oddDelay() const noexcept { return (downOrder + 2) / 4; }
};
