#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

/** What every fuzz target needs: JUCE started once for the whole run (parameter
    trees need the message manager), and a way to stop on a broken invariant so
    that libFuzzer keeps the input that broke it. */
namespace FuzzerSupport
{
inline void startJuceOnce()
{
    // Reachable from a static for the whole run, so the leak checker ignores it.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);
}

[[noreturn]] inline void invariantBroken (const char* what, const char* detail = "")
{
    std::fprintf (stderr, "\nInvariant broken: %s %s\n", what, detail);
    std::abort();
}
} // namespace FuzzerSupport
