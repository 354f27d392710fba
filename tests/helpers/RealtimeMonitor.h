#pragma once

/** Watches the current thread for what an audio callback must never do: take
    heap memory, give it back, or wait on a lock.

    The test binary replaces the global operator new and delete, the C allocator
    (malloc, calloc, realloc, free and the aligned variants) and the POSIX lock
    entry points (pthread_mutex_lock and trylock, the read-write locks, condition
    waits and semaphores). Each replacement counts a call when the calling thread
    is armed and then does the real work, so arming costs nothing elsewhere and
    other threads are not counted. Under AddressSanitizer the C allocator belongs
    to the sanitizer and is watched through its allocation hooks instead.

    What this cannot see: a spin lock built on atomics alone (it never reaches the
    lock functions) and a system call made directly. quenfold's own code has no
    such thing; JUCE's SpinLock is the one spin lock it could reach, and the chain
    never uses it.
*/
class RealtimeMonitor
{
public:
    /** What the armed thread did while it was armed. */
    struct Counts
    {
        long allocations = 0;
        long deallocations = 0;
        long locks = 0;
    };

    /** Arms the calling thread for its lifetime and adds what the thread did
        meanwhile to a total. Scopes may nest. */
    class Scope
    {
    public:
        explicit Scope (Counts& totalToAddTo) noexcept;
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        Counts& total;
        Counts start;
    };
};
