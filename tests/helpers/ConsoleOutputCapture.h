#pragma once

#include <string>

/** Catches everything the process writes to its standard output and standard
    error while it is alive: printf, std::cout and std::cerr, and JUCE's Logger
    and DBG, which end up there.

    Both descriptors are pointed at a temporary file and put back afterwards.
    A sanitizer report written meanwhile still reaches the real standard error.
*/
class ConsoleOutputCapture
{
public:
    /** Starts capturing, after flushing what was written before. */
    ConsoleOutputCapture();

    /** Stops capturing if stop() has not been called. */
    ~ConsoleOutputCapture();

    /** Stops capturing and returns what was written meanwhile. */
    std::string stop();

    ConsoleOutputCapture (const ConsoleOutputCapture&) = delete;
    ConsoleOutputCapture& operator= (const ConsoleOutputCapture&) = delete;

private:
    int savedOutput = -1;
    int savedError = -1;
    int captureFile = -1;
};
