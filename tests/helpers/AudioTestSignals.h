#pragma once

#include <vector>

/** Small signal tools for audio tests: generators and measurements in dB. */
namespace testsignals
{
using Signal = std::vector<double>;

/** amplitude * sin(2 pi frequency t + phase), numSamples long. */
Signal sine (double frequency, double sampleRate, int numSamples, double amplitude = 0.5, double phase = 0.0);

/** Reproducible white noise in [-amplitude, amplitude]. */
Signal noise (int numSamples, double amplitude = 0.5, unsigned seed = 1);

/** A constant, numSamples long. */
Signal constant (int numSamples, double value);

/** The amplitude of the sinusoid at frequency within signal[start, end), by a least-squares
    fit of a sine and a cosine, so the window need not hold whole cycles. end < 0 means the end. */
double sineAmplitude (const Signal& signal, double frequency, double sampleRate, int start = 0, int end = -1);

/** 20 log10 of a linear gain. */
double toDecibels (double gain);

/** The level of the sinusoid at frequency in output relative to input, in dB, measured over
    [start, end) of both. */
double gainAtDB (const Signal& input, const Signal& output, double frequency, double sampleRate, int start, int end = -1);

/** The largest absolute difference between a[i] and b[i - delay] over the samples both have. */
double maxDifferenceDelayed (const Signal& input, const Signal& output, int delay, int start = 0);

/** The same bits, or NaN on both sides (a NaN's payload is not part of the sound):
    what "bit for bit the same output" means for a sample. */
bool sameSample (double a, double b);

/** The index of the first of numSamples samples at which a and b differ (see sameSample), or -1. */
int firstDifferentSample (const double* a, const double* b, int numSamples);

/** True when every sample is a finite number. */
bool allFinite (const Signal& signal);

/** The largest absolute sample. */
double peak (const Signal& signal, int start = 0, int end = -1);
} // namespace testsignals
