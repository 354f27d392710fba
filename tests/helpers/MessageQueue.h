#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own dispatcher (Linux and Windows); its header does not declare it
// because applications normally run the whole loop instead.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Delivers every message waiting on the message thread's queue, then returns. */
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
