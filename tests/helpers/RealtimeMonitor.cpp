/*
 * Counts, per thread, the heap allocations, frees and lock waits made while a
 * RealtimeMonitor::Scope is alive. Without AddressSanitizer the binary defines malloc, free and
 * their relatives itself and forwards to glibc's __libc_ entry points; under AddressSanitizer the
 * sanitizer's malloc and free hooks count instead. Every global operator new and delete routes
 * through malloc, posix_memalign and free, and the pthread and semaphore waits are interposed and
 * forwarded through dlsym(RTLD_NEXT). A Scope raises the thread's armed depth and, when destroyed,
 * adds the change in the thread-local totals to the Counts it was given.
 */
#include "helpers/RealtimeMonitor.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#if defined(__SANITIZE_ADDRESS__)
 #define QUENFOLD_ALLOCATOR_OWNED_BY_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define QUENFOLD_ALLOCATOR_OWNED_BY_SANITIZER 1
 #endif
#endif

#if QUENFOLD_ALLOCATOR_OWNED_BY_SANITIZER
 #include <sanitizer/allocator_interface.h>
#endif

namespace
{
/** Running totals of what the thread did while armed; they only ever grow. */
struct ThreadCounts
{
    // Scopes nest: counting stays on while any Scope on this thread is alive, that is while the
    // depth is above zero.
    int armedDepth;
    long allocations;
    long deallocations;
    long locks;
};

// Constant-initialised and in static TLS: reading it never allocates or locks.
__attribute__ ((tls_model ("initial-exec"))) thread_local ThreadCounts threadCounts {};

inline void countAllocation() noexcept
{
    if (threadCounts.armedDepth > 0)
        ++threadCounts.allocations;
}

inline void countDeallocation() noexcept
{
    if (threadCounts.armedDepth > 0)
        ++threadCounts.deallocations;
}

inline void countLock() noexcept
{
    if (threadCounts.armedDepth > 0)
        ++threadCounts.locks;
}

/** The next definition of a C function after ours (the C library's), looked up once. */
template <typename Function>
Function nextDefinition (std::atomic<Function>& slot, const char* name) noexcept
{
    auto function = slot.load (std::memory_order_relaxed);
    if (function == nullptr)
    {
        // RTLD_NEXT skips this binary's own definition, so the lookup finds the C library's
        // function instead of calling back into the interposer. Two threads may both look it up on
        // first use; each stores the same pointer.
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        slot.store (function, std::memory_order_relaxed);
    }
    return function;
}
} // namespace

//==============================================================================
// The C allocator. Without a sanitizer the test binary interposes the C
// library's entry points and forwards to glibc's own allocator; a sanitizer owns
// them itself, so its hooks count instead.
#if QUENFOLD_ALLOCATOR_OWNED_BY_SANITIZER

namespace
{
void countSanitizerAllocation (const volatile void*, std::size_t) { countAllocation(); }
void countSanitizerDeallocation (const volatile void*) { countDeallocation(); }

// The hooks are installed during static initialisation; the stored result exists only to make the
// call happen.
[[maybe_unused]] const int sanitizerHooksInstalled = __sanitizer_install_malloc_and_free_hooks (countSanitizerAllocation,
                                                                               countSanitizerDeallocation);
} // namespace

#else

extern "C"
{
// glibc's own allocator entry points, declared here by hand; the replacements forward to them
// rather than to the names they themselves define.
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* memory, std::size_t size);
void __libc_free (void* memory);
void* __libc_memalign (std::size_t alignment, std::size_t size);

void* malloc (std::size_t size) noexcept
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    countAllocation();
    return __libc_calloc (count, size);
}

// A realloc counts as one allocation whatever its arguments.
void* realloc (void* memory, std::size_t size) noexcept
{
    countAllocation();
    return __libc_realloc (memory, size);
}

void free (void* memory) noexcept
{
    // Freeing null does nothing in the C library and is not counted, so the allocation and
    // deallocation totals can be compared.
    if (memory != nullptr)
        countDeallocation();
    __libc_free (memory);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    // aligned_alloc is served by the same memalign entry point.
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** memory, std::size_t alignment, std::size_t size) noexcept
{
    // Alignments that are not a power of two or not a multiple of the pointer size are rejected
    // before anything is counted. Example: alignment 24 on a 64-bit build passes the multiple-of-8
    // test, but 24 & 23 is 16, so EINVAL.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    countAllocation();
    *memory = __libc_memalign (alignment, size);
    return *memory != nullptr ? 0 : ENOMEM;
}
}

#endif

// operator new and delete go through the C allocator, where the counting happens.
namespace
{
// std::malloc resolves to the replacement above or to the sanitizer's, so the counting happens
// there and each new counts once.
void* allocateForNew (std::size_t size) noexcept { return std::malloc (size); }
void* allocateAlignedForNew (std::size_t alignment, std::size_t size) noexcept
{
    void* memory = nullptr;
    return posix_memalign (&memory, alignment, size) == 0 ? memory : nullptr;
}
void freeForDelete (void* memory) noexcept { std::free (memory); }
} // namespace

//==============================================================================
// The replaced global operator new and delete, every form of them.
namespace
{
void* newOrThrow (std::size_t size)
{
    // A zero-byte request asks for one byte, since new must return a distinct non-null pointer.
    if (auto* memory = allocateForNew (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* newAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (auto* memory = allocateAlignedForNew (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return newOrThrow (size); }
void* operator new[] (std::size_t size) { return newOrThrow (size); }
// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateForNew (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateForNew (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return newAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return newAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedForNew (static_cast<std::size_t> (alignment), size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedForNew (static_cast<std::size_t> (alignment), size == 0 ? 1 : size);
}

// Every delete form, sized or aligned, ends in free; aligned blocks came from posix_memalign,
// whose memory free releases.
void operator delete (void* memory) noexcept { freeForDelete (memory); }
void operator delete[] (void* memory) noexcept { freeForDelete (memory); }
void operator delete (void* memory, std::size_t) noexcept { freeForDelete (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { freeForDelete (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { freeForDelete (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { freeForDelete (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { freeForDelete (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { freeForDelete (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { freeForDelete (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { freeForDelete (memory); }
void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { freeForDelete (memory); }
void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { freeForDelete (memory); }

//==============================================================================
// The POSIX lock entry points: every wait on a mutex, read-write lock, condition
// or semaphore, and every attempt at one, counts as a lock.
namespace
{
template <typename Function>
struct NextDefinition
{
    // The C library's function pointer, null until first use.
    std::atomic<Function> slot { nullptr };
};

NextDefinition<int (*) (pthread_mutex_t*)> nextMutexLock, nextMutexTryLock;
NextDefinition<int (*) (pthread_mutex_t*, const timespec*)> nextMutexTimedLock;
NextDefinition<int (*) (pthread_rwlock_t*)> nextReadLock, nextWriteLock, nextTryReadLock, nextTryWriteLock;
NextDefinition<int (*) (pthread_cond_t*, pthread_mutex_t*)> nextConditionWait;
NextDefinition<int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*)> nextConditionTimedWait;
NextDefinition<int (*) (sem_t*)> nextSemaphoreWait;
NextDefinition<int (*) (sem_t*, const timespec*)> nextSemaphoreTimedWait;
NextDefinition<int (*) (pthread_spinlock_t*)> nextSpinLock;

/** Counts a lock, then calls the C library's own definition. */
template <typename Function, typename... Arguments>
int countLockAndForward (NextDefinition<Function>& next, const char* name, Arguments... arguments)
{
    // The lock is counted before the call, so a try-lock that fails still counts, as does a wait
    // that times out.
    countLock();
    return nextDefinition (next.slot, name) (arguments...);
}
} // namespace

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept { return countLockAndForward (nextMutexLock, "pthread_mutex_lock", mutex); }

int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept { return countLockAndForward (nextMutexTryLock, "pthread_mutex_trylock", mutex); }

int pthread_mutex_timedlock (pthread_mutex_t* mutex, const timespec* timeout) noexcept
{
    return countLockAndForward (nextMutexTimedLock, "pthread_mutex_timedlock", mutex, timeout);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept { return countLockAndForward (nextReadLock, "pthread_rwlock_rdlock", lock); }

int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept { return countLockAndForward (nextWriteLock, "pthread_rwlock_wrlock", lock); }

int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock) noexcept { return countLockAndForward (nextTryReadLock, "pthread_rwlock_tryrdlock", lock); }

int pthread_rwlock_trywrlock (pthread_rwlock_t* lock) noexcept { return countLockAndForward (nextTryWriteLock, "pthread_rwlock_trywrlock", lock); }

int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    return countLockAndForward (nextConditionWait, "pthread_cond_wait", condition, mutex);
}

int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* timeout)
{
    return countLockAndForward (nextConditionTimedWait, "pthread_cond_timedwait", condition, mutex, timeout);
}

int sem_wait (sem_t* semaphore) { return countLockAndForward (nextSemaphoreWait, "sem_wait", semaphore); }

int sem_timedwait (sem_t* semaphore, const timespec* timeout)
{
    return countLockAndForward (nextSemaphoreTimedWait, "sem_timedwait", semaphore, timeout);
}

int pthread_spin_lock (pthread_spinlock_t* lock) noexcept { return countLockAndForward (nextSpinLock, "pthread_spin_lock", lock); }
}

//==============================================================================
RealtimeMonitor::Scope::Scope (Counts& totalToAddTo) noexcept
    : total (totalToAddTo),
      start { threadCounts.allocations, threadCounts.deallocations, threadCounts.locks }
{
    // The start totals are taken before arming, and the depth rises only now, so entering the
    // Scope adds nothing to them.
    ++threadCounts.armedDepth;
}

RealtimeMonitor::Scope::~Scope()
{
    --threadCounts.armedDepth;
    // Only the change since this Scope began is added, so nested Scopes each report what happened
    // within their own span while the thread totals are never reset. Example: allocations 5 at
    // start and 8 at the end add 3.
    total.allocations += threadCounts.allocations - start.allocations;
    total.deallocations += threadCounts.deallocations - start.deallocations;
    total.locks += threadCounts.locks - start.locks;
}
