// Page faults on the calling thread while processBlock runs: memory the audio
// thread writes first must be committed while the processor is prepared.
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"
#include "support/FenkProcessorTestUtils.h"
#include "support/FenkTableWait.h"

#include "engine/FenkCpuFeatures.h"
#include "engine/FenkFilterBlock.h"
#include "engine/FenkSvfBlock.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The AVX2 and AVX2 + FMA builds of filter block kernels (FenkSvfWide.cpp).
namespace fenkfilter::avx2
{
void runSvfBlock (SvfBlock& b, int lanes, int length, int output, bool slope24, bool lp) noexcept;
} // namespace fenkfilter::avx2
namespace fenkfilter::avx2fma
{
void runDiode (FilterBlock& b, int lanes, int length, const float* taps) noexcept;
} // namespace fenkfilter::avx2fma

namespace
{
long threadPageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The code of the function holding `code`: from its start to the next
// function's, as the unwind tables' sorted index (.eh_frame_hdr, as GCC
// writes it for x86-64) lists the starts.
struct CodeExtent
{
    uintptr_t begin = 0, end = 0;
};

CodeExtent functionExtent (const void* code)
{
    struct Search
    {
        uintptr_t at;
        CodeExtent found;
    } search { (uintptr_t) code, {} };
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* data) -> int
        {
            auto& s = *static_cast<Search*> (data);
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                if (info->dlpi_phdr[i].p_type != PT_GNU_EH_FRAME)
                    continue;
                const auto* hdr = reinterpret_cast<const unsigned char*> (info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                // Version 1; the frame pointer pc-relative, the count and the
                // table's entries 4-byte values, the entries relative to hdr.
                if (hdr[0] != 1 || hdr[1] != 0x1b || hdr[2] != 0x03 || hdr[3] != 0x3b)
                    continue;
                uint32_t count = 0;
                std::memcpy (&count, hdr + 8, 4);
                uintptr_t begin = 0, end = 0;
                for (uint32_t k = 0; k < count; ++k)
                {
                    int32_t start = 0;
                    std::memcpy (&start, hdr + 12 + 8 * (size_t) k, 4);
                    const auto at = (uintptr_t) hdr + (uintptr_t) (intptr_t) start;
                    if (at <= s.at)
                        begin = at;
                    else
                    {
                        end = at;
                        break;
                    }
                }
                if (begin != 0 && end != 0)
                {
                    s.found = { begin, end };
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.found;
}

// The whole pages inside an extent (the first and last are shared with
// other code, which must not be dropped).
struct PageRange
{
    uintptr_t begin = 0, end = 0;
    int pages() const { return (int) ((end - begin) / (uintptr_t) sysconf (_SC_PAGESIZE)); }
};

PageRange wholePagesOf (CodeExtent e)
{
    const auto page = (uintptr_t) sysconf (_SC_PAGESIZE);
    return { (e.begin + page - 1) & ~(page - 1), e.end & ~(page - 1) };
}

// How many pages of the range this process's page tables map (the
// "present" bit of /proc/self/pagemap), or -1 where that cannot be read.
int mappedPages (PageRange r)
{
    const int fd = open ("/proc/self/pagemap", O_RDONLY);
    if (fd < 0)
        return -1;
    const auto page = (uintptr_t) sysconf (_SC_PAGESIZE);
    int mapped = 0;
    for (uintptr_t at = r.begin; at < r.end; at += page)
    {
        uint64_t entry = 0;
        if (pread (fd, &entry, sizeof (entry), (off_t) (at / page * sizeof (entry))) != (ssize_t) sizeof (entry))
        {
            close (fd);
            return -1;
        }
        mapped += (entry >> 63) != 0 ? 1 : 0;
    }
    close (fd);
    return mapped;
}

// An instance playing 4 notes x 16 unison voices through filter 1 of `type`,
// prepared at 48 kHz in 512-sample blocks, with its first table set.
std::unique_ptr<FenkAudioProcessor> preparedInstance (float type)
{
    auto p = std::make_unique<FenkAudioProcessor>();
    fenktest::setPlain (*p, "univoices", 16.0f);
    fenktest::setPlain (*p, "filttype", type);
    p->prepareToPlay (48000.0, 512);
    EXPECT_TRUE (fenktest::waitForTables (p->tableGenerator, p->tableGenerator.requestCount()));
    return p;
}

// The page faults of the block that starts the notes.
long faultsOfFirstNoteBlock (FenkAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int n = 0; n < 4; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 5 * n, (juce::uint8) 100), 0);
    buffer.clear();
    const long before = threadPageFaults();
    p.processBlock (buffer, midi);
    return threadPageFaults() - before;
}
} // namespace

// A fresh instance's first LADDER block writes the filter block's rows
// (about 140 KB) for the first time. The code it runs is paged in by a first
// instance, which stays alive so that the second one's memory is its own.
TEST (ProcessBlockPageFaults, FirstLadderBlockOfAFreshInstanceFindsItsWorkingMemoryCommitted)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "skipped under ThreadSanitizer: the block also faults in the sanitizer's own shadow and "
                    "trace pages (over a hundred), which are not the instance's memory";
#endif
    const float ladder = 4.0f;
    auto warm = preparedInstance (ladder);
    faultsOfFirstNoteBlock (*warm);
    auto fresh = preparedInstance (ladder);
    // A few faults of the system's own (a code page, a stack page) are not
    // the instance's; uncommitted rows take dozens.
    EXPECT_LE (faultsOfFirstNoteBlock (*fresh), 4);
}

// The filter block kernels' code: some of their paths are first taken in a
// later block (the SVF's path for a held cutoff and resonance, say), and a
// code page executed for the first time there faults on the audio thread.
// Whether it does in a given run depends on where the program's code lands
// (the system maps code in windows around each fault, so a page next to
// code already run is often mapped with it): counting the blocks' faults
// catches a missing warm-up in some runs only. So each kernel's pages are
// dropped from this process's page tables first (they stay in the page
// cache), and an instance's prepare must map every one of them again.
TEST (ProcessBlockPageFaults, PrepareMapsEveryPageOfTheFilterBlockKernels)
{
    if (std::string (fenkfilter::svfBlockKernelName()) != "AVX2" || ! fenkcpu::hasFma())
        GTEST_SKIP() << "checks the AVX2 + FMA kernels, which this processor does not run";
    struct Kernel
    {
        const char* name;
        const void* code;
    };
    const Kernel kernels[] = { { "SVF", (const void*) &fenkfilter::avx2::runSvfBlock },
                               { "DIODE", (const void*) &fenkfilter::avx2fma::runDiode } };
    std::vector<PageRange> ranges;
    for (const auto& k : kernels)
    {
        const PageRange r = wholePagesOf (functionExtent (k.code));
        ASSERT_LT (r.begin, r.end) << k.name << ": no whole page found";
        ASSERT_EQ (madvise ((void*) r.begin, r.end - r.begin, MADV_DONTNEED), 0) << k.name;
        const int mapped = mappedPages (r);
        if (mapped < 0)
            GTEST_SKIP() << "/proc/self/pagemap cannot be read here";
        ASSERT_EQ (mapped, 0) << k.name << ": its pages were not dropped";
        ranges.push_back (r);
    }
    auto p = preparedInstance (0.0f);
    for (size_t i = 0; i < ranges.size(); ++i)
        EXPECT_EQ (mappedPages (ranges[i]), ranges[i].pages()) << kernels[i].name;
}
