#include "engine/system/hprocess.h"

#include <QByteArray>
#include <QtGlobal>

#if defined(Q_OS_LINUX) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define ZELVANE_RECORD_HEAP
#endif

namespace {

void prepareRecordHeap()
{
#if defined(ZELVANE_RECORD_HEAP) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    constexpr int kReserve = 256 << 20;
    // Grow the heap in one large step, keep large blocks on it, never shrink it
    // in between: the range advised below then stays the heap's. Every thread
    // allocates from it: records are made and copied on the steps' threads,
    // and a thread's own arena gets no huge pages (a preview there took up to
    // twice the processor time).
    if (!mallopt(M_TOP_PAD, kReserve) || !mallopt(M_TRIM_THRESHOLD, kReserve) ||
        !mallopt(M_MMAP_THRESHOLD, 32 << 20) || !mallopt(M_ARENA_MAX, 1))
        return;
    // A block larger than the free top of the heap makes it grow now.
    void *probe = std::malloc(std::size_t(1) << 20);
    if (!probe)
        return;
    const std::uintptr_t begin = (std::uintptr_t(probe) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = std::uintptr_t(::sbrk(0)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    std::free(probe);
#endif
}

} // namespace

void prepareProcess()
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
#endif
    prepareRecordHeap();
}
