/*
 * Redirects the process's standard output and error descriptors into an unlinked temporary file
 * and reads the file back when capture stops. The constructor saves copies of both descriptors and
 * sends sanitizer reports to the saved error copy, so reports skip the capture. stop() flushes,
 * restores both descriptors, reads the file from its start and closes it, and the destructor calls
 * stop(), which does nothing a second time.
 */
#include "helpers/ConsoleOutputCapture.h"

#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
  #define QUENFOLD_HAS_SANITIZER_REPORTS 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QUENFOLD_HAS_SANITIZER_REPORTS 1
#endif

#if QUENFOLD_HAS_SANITIZER_REPORTS
 #include <sanitizer/common_interface_defs.h>
#endif

namespace
{
void flushEverything()
{
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush (nullptr);
}

void setSanitizerReportDescriptor ([[maybe_unused]] int descriptor)
{
#if QUENFOLD_HAS_SANITIZER_REPORTS
    __sanitizer_set_report_fd (reinterpret_cast<void*> (static_cast<long> (descriptor)));
#endif
}
} // namespace

ConsoleOutputCapture::ConsoleOutputCapture()
{
    // Flushing first sends text buffered before the capture to the real console rather than into
    // the file.
    flushEverything();

    char path[] = "/tmp/quenfold-output-XXXXXX";
    captureFile = mkstemp (path);
    // If mkstemp fails, captureFile stays negative, nothing is redirected and stop() returns an
    // empty string.
    if (captureFile < 0)
        return;
    // Unlinking at once leaves the file reachable only through the open descriptor, so it
    // disappears when closed.
    unlink (path);

    savedOutput = dup (STDOUT_FILENO);
    savedError = dup (STDERR_FILENO);
    setSanitizerReportDescriptor (savedError);
    dup2 (captureFile, STDOUT_FILENO);
    dup2 (captureFile, STDERR_FILENO);
}

ConsoleOutputCapture::~ConsoleOutputCapture()
{
    stop();
}

std::string ConsoleOutputCapture::stop()
{
    if (captureFile < 0)
        return {};

    flushEverything();
    dup2 (savedOutput, STDOUT_FILENO);
    dup2 (savedError, STDERR_FILENO);
    setSanitizerReportDescriptor (STDERR_FILENO);
    close (savedOutput);
    close (savedError);

    std::string captured;
    char chunk[4096];
    lseek (captureFile, 0, SEEK_SET);
    for (auto bytes = read (captureFile, chunk, sizeof (chunk)); bytes > 0; bytes = read (captureFile, chunk, sizeof (chunk)))
        captured.append (chunk, static_cast<std::size_t> (bytes));

    close (captureFile);
    captureFile = -1;
    return captured;
}
