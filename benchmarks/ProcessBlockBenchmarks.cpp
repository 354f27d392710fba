// The cost of processBlock as a host sees it: CPU time per second of stereo audio
// and the realtime factor, at the usual host rates and block sizes, in both
// precisions, for the settings that change the work done. Each timed block also
// copies its noise in from a table, which costs about one per cent of a block.

#include "AudioCost.h"
#include "helpers/ProcessorHarness.h"

#include <string>

namespace
{
enum class Scenario
{
    defaults,          // three bands, 2x oversampling below 80 kHz
    oneBand,           // both crossovers off
    upwardAndNegators, // three bands, the upward stage and both negators in use
    bypass             // the filter, equaliser and dynamics section bypassed
};

const char* nameOf (Scenario scenario)
{
    static const char* const names[] = { "defaults", "oneBand", "upwardAndNegators", "bypass" };
    return names[static_cast<int> (scenario)];
}

void apply (ProcessorHarness& harness, Scenario scenario)
{
    switch (scenario)
    {
        case Scenario::defaults: break;
        case Scenario::oneBand:
            harness.setValue ("dynCrossover1", 20.0f);
            harness.setValue ("dynCrossover2", 20000.0f);
            break;
        case Scenario::upwardAndNegators:
            harness.setValue ("dynLowerThreshold", 0.5f);
            harness.setValue ("dynThreshold2", 0.6f);
            harness.setValue ("dynNegMix", 0.4f);
            break;
        case Scenario::bypass: harness.setValue ("filterAndDynByp", 1.0f); break;
    }
}

/** Prepares a processor, lets one second of audio settle the parameter ramps and
    the bypass crossfade, then times blocks of noise. */
void processNoise (benchmark::State& state, Scenario scenario, double rate, int blockSize, bool doublePrecision)
{
    ProcessorHarness harness;
    harness.prepare (rate, blockSize, doublePrecision);
    apply (harness, scenario);

    for (int done = 0; done < static_cast<int> (rate); done += blockSize)
    {
        harness.fillNoise (blockSize);
        harness.process (blockSize);
    }

    for (auto _ : state)
    {
        harness.fillNoise (blockSize);
        harness.process (blockSize);
    }

    reportAudioCost (state, blockSize / rate);
}

/** A long decay to silence must cost no more than music: one second of a loud
    burst, ten seconds of silence to let every filter and envelope decay into the
    range where numbers turn denormal, then silent blocks are timed while the
    decay goes on. The "noise" twin times ordinary blocks for comparison. */
void decayToSilence (benchmark::State& state, bool afterBurst, bool doublePrecision)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    ProcessorHarness harness;
    harness.prepare (rate, blockSize, doublePrecision);

    auto run = [&harness] (double seconds, bool silent)
    {
        for (int done = 0; done < static_cast<int> (seconds * rate); done += blockSize)
        {
            if (silent)
                harness.fillConstant (blockSize, 0.0);
            else
                harness.fillNoise (blockSize, 1.0);
            harness.process (blockSize);
        }
    };

    run (1.0, false);
    if (afterBurst)
        run (10.0, true);

    for (auto _ : state)
    {
        if (afterBurst)
            harness.fillConstant (blockSize, 0.0);
        else
            harness.fillNoise (blockSize, 1.0);
        harness.process (blockSize);
    }

    reportAudioCost (state, blockSize / rate);
}

const bool registered = []
{
    for (auto scenario : { Scenario::defaults, Scenario::oneBand, Scenario::upwardAndNegators, Scenario::bypass })
        for (double rate : { 44100.0, 48000.0, 96000.0 })
            for (int blockSize : { 64, 512 })
                for (bool doublePrecision : { false, true })
                {
                    const auto name = std::string ("processBlock/") + nameOf (scenario) + "/" + std::to_string (static_cast<int> (rate))
                                      + "Hz/block" + std::to_string (blockSize) + (doublePrecision ? "/double" : "/float");
                    benchmark::RegisterBenchmark (name.c_str(), processNoise, scenario, rate, blockSize, doublePrecision)
                        ->Unit (benchmark::kMicrosecond);
                }

    for (bool doublePrecision : { false, true })
        for (bool afterBurst : { false, true })
        {
            const auto name = std::string ("denormals/48000Hz/block512/") + (afterBurst ? "silenceAfterBurst" : "noise")
                              + (doublePrecision ? "/double" : "/float");
            benchmark::RegisterBenchmark (name.c_str(), decayToSilence, afterBurst, doublePrecision)->Unit (benchmark::kMicrosecond);
        }
    return true;
}();
} // namespace
