#include "app/MemorySettings.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Pages resident in [p, p + size).
std::size_t residentPages(void* p, std::size_t size) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((size + page - 1) / page);
    if (mincore(p, size, in.data()) != 0) return 0;
    std::size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

} // namespace

// A library that asks for huge pages, as x264 does for its pictures, gets only the pages it
// touches once the program has limited its memory.
TEST(MemorySettings, HugePagesAskedForAreNotGiven) {
    ASSERT_TRUE(vx::limitMemory());
    QFile status("/proc/self/status");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QByteArray text = status.readAll();
    if (text.contains("THP_enabled:")) EXPECT_TRUE(text.contains("THP_enabled:\t0"));

    constexpr std::size_t kHuge = 2 << 20;
    void* area = mmap(nullptr, 2 * kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    auto* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(area) + kHuge - 1) & ~(kHuge - 1));
    madvise(aligned, kHuge, MADV_HUGEPAGE);
    aligned[0] = 1;
    EXPECT_LE(residentPages(aligned, kHuge), 16u) << "a whole huge page came with one byte";
    munmap(area, 2 * kHuge);
}
