#ifndef ZELVANE_APP_PREFETCH_H
#define ZELVANE_APP_PREFETCH_H

#include <cstddef>

// Loops over 100,000 rows wait mostly for memory: once the rows were sorted,
// each row, its record and its texts lie scattered. Asking for them some rows
// ahead lets the waits overlap. These are macros, used in the loop itself: a
// function holding nothing but prefetches counts as having no effect, and
// GCC may drop its calls.
#if defined(__GNUC__)
#define ZELVANE_PREFETCH(address) __builtin_prefetch(address)
#else
#define ZELVANE_PREFETCH(address) static_cast<void>(address)
#endif

// Every cache line of *object (not null).
#define ZELVANE_PREFETCH_OBJECT(object)                                                            \
    for (std::size_t zelvaneLine = 0; zelvaneLine < sizeof(*(object)); zelvaneLine += 64)          \
    ZELVANE_PREFETCH(reinterpret_cast<const char *>(object) + zelvaneLine)

#endif
