// processBlock runs on the host's audio thread, where waiting is a dropout: it
// must not take heap memory (the allocator may lock or page), give it back, wait
// on a lock, or write to the console. These tests arm a RealtimeMonitor (counting
// replaced allocator and lock entry points, see tests/helpers/RealtimeMonitor.h)
// around each processing call alone, and capture the console around the run.

#include "helpers/ConsoleOutputCapture.h"
#include "helpers/ProcessorHarness.h"
#include "helpers/RealtimeMonitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>
#include <atomic>
#include <vector>

namespace
{
//==============================================================================
// The detectors first: a monitor that misses what it is meant to catch proves nothing.

void* volatile escapedPointer = nullptr; // keeps the optimiser from removing a new/delete pair

struct Violation
{
    const char* name;
    void (*commit)();
    bool allocates;
    bool deallocates;
    bool locks;
};

const Violation violations[] = {
    { "operator new and delete", [] { escapedPointer = new int (1); delete static_cast<int*> (escapedPointer); }, true, true, false },
    { "array new", [] { escapedPointer = new double[64]; delete[] static_cast<double*> (escapedPointer); }, true, true, false },
    { "malloc and free", [] { escapedPointer = std::malloc (32); std::free (escapedPointer); }, true, true, false },
    { "calloc", [] { escapedPointer = std::calloc (4, 8); std::free (escapedPointer); }, true, true, false },
    { "aligned new", [] { escapedPointer = ::operator new (64, std::align_val_t { 64 }); ::operator delete (escapedPointer, std::align_val_t { 64 }); }, true, true, false },
    { "std::vector growth", [] { std::vector<float> v; v.resize (100); escapedPointer = v.data(); }, true, true, false },
    { "juce::AudioBuffer resize", [] { juce::AudioBuffer<double> b (2, 16); b.setSize (2, 4096); escapedPointer = b.getWritePointer (0); }, true, true, false },
    { "juce::String", [] { juce::String s ("a long enough text to leave the small buffer"); escapedPointer = s.getCharPointer().getAddress(); }, true, true, false },
    { "std::mutex", [] { static std::mutex m; const std::lock_guard<std::mutex> guard (m); }, false, false, true },
    { "juce::CriticalSection", [] { static juce::CriticalSection section; const juce::ScopedLock guard (section); }, false, false, true },
    { "juce::ReadWriteLock", [] { static juce::ReadWriteLock lock; const juce::ScopedReadLock guard (lock); }, false, false, true },
};

TEST (RealtimeMonitor, CatchesEveryKindOfAllocationAndLock)
{
    for (const auto& violation : violations)
    {
        SCOPED_TRACE (violation.name);
        RealtimeMonitor::Counts seen;
        {
            const RealtimeMonitor::Scope armed (seen);
            violation.commit();
        }

        if (violation.allocates)
            EXPECT_GT (seen.allocations, 0);
        if (violation.deallocates)
            EXPECT_GT (seen.deallocations, 0);
        if (violation.locks)
            EXPECT_GT (seen.locks, 0);
    }
}

TEST (RealtimeMonitor, CountsOnlyTheArmedThread)
{
    // JUCE's timer and message threads allocate whenever they like; they must
    // not be charged to the audio thread.
    std::atomic<int> stage { 0 };
    std::thread other ([&stage]
                       {
                           while (stage.load() != 1) {}
                           escapedPointer = std::malloc (64);
                           std::free (escapedPointer);
                           stage.store (2);
                       });

    RealtimeMonitor::Counts seen;
    {
        const RealtimeMonitor::Scope armed (seen);
        stage.store (1);
        while (stage.load() != 2) {}
    }
    other.join();

    EXPECT_EQ (seen.allocations, 0);
    EXPECT_EQ (seen.deallocations, 0);
}

TEST (ConsoleOutputCapture, CatchesPrintfStreamsAndJuceLogger)
{
    ConsoleOutputCapture capture;
    std::printf ("printf\n");
    std::cout << "cout" << std::endl;
    std::cerr << "cerr" << std::endl;
    juce::Logger::writeToLog ("logger");
    const auto captured = capture.stop();

    for (const auto* word : { "printf", "cout", "cerr", "logger" })
        EXPECT_NE (captured.find (word), std::string::npos) << word;
}

//==============================================================================
enum class Section
{
    active,     // the filter, equaliser and dynamics section runs
    bypassed,   // "filterAndDynByp" holds the section bypassed
    toggling,   // "filterAndDynByp" flips every block: the crossfade runs both ways
    hostBypass  // the host bypasses the whole plug-in (processBlockBypassed)
};

struct RealtimeCase
{
    bool doublePrecision;
    double sampleRate; // 48 kHz oversamples, 96 kHz does not
    Section section;
    bool threeBands;
};

std::string describe (const RealtimeCase& c)
{
    static const char* const sections[] = { "active", "bypassed", "toggling", "hostBypass" };
    return std::string (c.doublePrecision ? "double" : "float") + "_" + std::to_string (static_cast<int> (c.sampleRate / 1000.0))
           + "kHz_" + sections[static_cast<int> (c.section)] + (c.threeBands ? "_threeBands" : "_oneBand");
}

std::vector<RealtimeCase> allRealtimeCases()
{
    std::vector<RealtimeCase> cases;
    for (bool doublePrecision : { false, true })
        for (double rate : { 48000.0, 96000.0 })
            for (auto section : { Section::active, Section::bypassed, Section::toggling, Section::hostBypass })
                for (bool threeBands : { false, true })
                    cases.push_back ({ doublePrecision, rate, section, threeBands });
    return cases;
}

class ProcessBlockRealtimeSafety : public ::testing::TestWithParam<RealtimeCase>
{
};

/** Automates all 48 parameters for the next block while keeping the case's band
    count and bypass state: the crossovers move within the bands asked for (a
    crossover at exactly 20 Hz or 20 kHz is switched off, and swapping the two
    off values keeps one band while both still change). */
void automateEveryParameter (ProcessorHarness& harness, juce::Random& random, const RealtimeCase& c, int blockIndex)
{
    harness.randomiseAll (random);
    harness.setNormalised ("liveMode", static_cast<float> (blockIndex % 2));

    if (c.threeBands)
    {
        harness.setNormalised ("dynCrossover1", 0.05f + 0.9f * random.nextFloat());
        harness.setNormalised ("dynCrossover2", 0.05f + 0.9f * random.nextFloat());
    }
    else
    {
        const bool swap = blockIndex % 2 == 1;
        harness.setValue ("dynCrossover1", swap ? 20000.0f : 20.0f);
        harness.setValue ("dynCrossover2", swap ? 20.0f : 20000.0f);
    }

    switch (c.section)
    {
        case Section::active:
        case Section::hostBypass: harness.setNormalised ("filterAndDynByp", 0.0f); break;
        case Section::bypassed: harness.setNormalised ("filterAndDynByp", 1.0f); break;
        case Section::toggling: harness.setNormalised ("filterAndDynByp", static_cast<float> (blockIndex % 2)); break;
    }
}

TEST_P (ProcessBlockRealtimeSafety, AllocatesNothingLocksNothingLogsNothing)
{
    const auto& c = GetParam();
    constexpr int maximumBlockSize = 512;

    // Block sizes a host really sends: full, tiny, odd, empty.
    const int blockSizes[] = { 512, 1, 7, 64, 333, 0, 512, 128, 511, 2 };

    ProcessorHarness harness;
    harness.prepare (c.sampleRate, maximumBlockSize, c.doublePrecision);
    juce::Random random (4321);

    RealtimeMonitor::Counts seen;
    ConsoleOutputCapture console;

    for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
    {
        const int numSamples = blockSizes[blockIndex % std::size (blockSizes)];
        automateEveryParameter (harness, random, c, blockIndex);
        harness.fillNoise (numSamples);

        const RealtimeMonitor::Scope armed (seen);
        harness.process (numSamples, c.section == Section::hostBypass);
    }

    const auto written = console.stop();

    EXPECT_EQ (seen.allocations, 0);
    EXPECT_EQ (seen.deallocations, 0);
    EXPECT_EQ (seen.locks, 0);
    EXPECT_EQ (written, "");
}

INSTANTIATE_TEST_SUITE_P (EveryPathOfTheChain,
                          ProcessBlockRealtimeSafety,
                          ::testing::ValuesIn (allRealtimeCases()),
                          [] (const auto& info) { return describe (info.param); });
} // namespace
