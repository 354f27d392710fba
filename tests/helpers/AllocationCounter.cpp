/*
 * Counts heap allocations per thread by replacing malloc, calloc and realloc with versions that
 * bump a thread-local total while any AllocationCounter on that thread is alive, then forward to
 * glibc's __libc_ functions. Each counter saves the total at construction and reports the
 * difference. The replacements exist only in glibc builds without a sanitizer; elsewhere the total
 * never grows.
 */
#include "helpers/AllocationCounter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QUENFOLD_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define QUENFOLD_COUNT_ALLOCATIONS 0
 #endif
#endif

#if ! defined(QUENFOLD_COUNT_ALLOCATIONS) && defined(__GLIBC__)
 #define QUENFOLD_COUNT_ALLOCATIONS 1
#elif ! defined(QUENFOLD_COUNT_ALLOCATIONS)
 #define QUENFOLD_COUNT_ALLOCATIONS 0
#endif

namespace
{
thread_local long allocationsOnThisThread = 0;
// A count of live instances rather than a flag, so nested counters keep counting until the last
// one is destroyed.
thread_local int countersAlive = 0;
} // namespace

#if QUENFOLD_COUNT_ALLOCATIONS
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);

void* malloc (size_t size)
{
    if (countersAlive > 0)
        ++allocationsOnThisThread;
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    if (countersAlive > 0)
        ++allocationsOnThisThread;
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    if (countersAlive > 0)
        ++allocationsOnThisThread;
    return __libc_realloc (pointer, size);
}
}
#endif

AllocationCounter::AllocationCounter() : startCount (allocationsOnThisThread) { ++countersAlive; }
AllocationCounter::~AllocationCounter() { --countersAlive; }
long AllocationCounter::count() const { return allocationsOnThisThread - startCount; }
bool AllocationCounter::isAvailable() { return QUENFOLD_COUNT_ALLOCATIONS != 0; }
