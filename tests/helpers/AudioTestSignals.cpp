/*
 * Builds sine, noise and constant test signals as vectors of doubles and measures them: sine
 * amplitude by least squares, gain in dB, delayed difference, peak, and bit-exact sample
 * comparison. Measurements take a half-open window [start, end), where a negative end means the
 * signal's size.
 */
#include "helpers/AudioTestSignals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace testsignals
{
namespace
{
// A larger end is clamped to the size; for example, size 100 and end 150 give 100.
int resolveEnd (const Signal& signal, int end)
{
    const auto size = static_cast<int> (signal.size());
    return end < 0 ? size : std::min (end, size);
}
} // namespace

Signal sine (double frequency, double sampleRate, int numSamples, double amplitude, double phase)
{
    Signal result (static_cast<size_t> (numSamples));
    const double twoPi = 6.283185307179586;

    for (int i = 0; i < numSamples; ++i)
        result[static_cast<size_t> (i)] = amplitude * std::sin (twoPi * frequency * i / sampleRate + phase);

    return result;
}

Signal noise (int numSamples, double amplitude, unsigned seed)
{
    // The fixed seed makes the same noise on every run.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-amplitude, amplitude);
    Signal result (static_cast<size_t> (numSamples));

    for (auto& sample : result)
        sample = distribution (generator);

    return result;
}

Signal constant (int numSamples, double value)
{
    return Signal (static_cast<size_t> (numSamples), value);
}

double sineAmplitude (const Signal& signal, double frequency, double sampleRate, int start, int end)
{
    end = resolveEnd (signal, end);
    const double twoPi = 6.283185307179586;
    // Accumulates the normal equations for fitting x as a * sin + b * cos. Cramer's rule then
    // solves the 2 x 2 system, and the amplitude is the length of (a, b).
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;

    for (int i = start; i < end; ++i)
    {
        const auto s = std::sin (twoPi * frequency * i / sampleRate);
        const auto c = std::cos (twoPi * frequency * i / sampleRate);
        const auto x = signal[static_cast<size_t> (i)];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x * s;
        xc += x * c;
    }

    const auto determinant = ss * cc - sc * sc;

    // The determinant is zero when the window is empty, or at frequency 0, where every sine is 0
    // and ss and sc vanish.
    if (determinant == 0.0)
        return 0.0;

    const auto a = (xs * cc - xc * sc) / determinant;
    const auto b = (xc * ss - xs * sc) / determinant;
    return std::sqrt (a * a + b * b);
}

double toDecibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

double gainAtDB (const Signal& input, const Signal& output, double frequency, double sampleRate, int start, int end)
{
    // Both amplitudes are fitted over the same window; an output of zero gives minus infinity dB.
    return toDecibels (sineAmplitude (output, frequency, sampleRate, start, end)
                       / sineAmplitude (input, frequency, sampleRate, start, end));
}

double maxDifferenceDelayed (const Signal& input, const Signal& output, int delay, int start)
{
    double largest = 0.0;
    const auto size = static_cast<int> (std::min (input.size(), output.size()));

    // Starting at max(start, delay) keeps i - delay from going below 0; samples past the shorter
    // signal are ignored.
    for (int i = std::max (start, delay); i < size; ++i)
        largest = std::max (largest, std::abs (output[static_cast<size_t> (i)] - input[static_cast<size_t> (i - delay)]));

    return largest;
}

bool sameSample (double a, double b)
{
    // memcmp compares bits, so +0.0 and -0.0 count as different, while any two NaNs count as
    // equal.
    return std::memcmp (&a, &b, sizeof (a)) == 0 || (std::isnan (a) && std::isnan (b));
}

int firstDifferentSample (const double* a, const double* b, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (! sameSample (a[i], b[i]))
            return i;

    // Returns -1 when every sample matches, including when numSamples is 0.
    return -1;
}

bool allFinite (const Signal& signal)
{
    return std::all_of (signal.begin(), signal.end(), [] (double x) { return std::isfinite (x); });
}

double peak (const Signal& signal, int start, int end)
{
    end = resolveEnd (signal, end);
    // Starts at 0, so an empty window has a peak of 0.
    double largest = 0.0;

    for (int i = start; i < end; ++i)
        largest = std::max (largest, std::abs (signal[static_cast<size_t> (i)]));

    return largest;
}
} // namespace testsignals
