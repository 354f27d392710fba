#pragma once

/** Counts heap allocations made by the current thread while an instance is alive.

    The test binary routes malloc, calloc and realloc (and so operator new and JUCE's
    HeapBlock) through a counter. Sanitizer builds keep their own allocator, so there
    the counter is unavailable and tests that need it skip.
*/
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    /** Allocations on this thread since construction. */
    long count() const;

    /** False in builds whose allocator cannot be observed (sanitizers). */
    static bool isAvailable();

private:
    long startCount;
};
