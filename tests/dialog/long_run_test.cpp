// One dialog used a thousand times lets go of all it takes; and, slow, a file over 4 GiB.
#include "checksum/windows_function.h"
#include "dialog_harness.h"
#include "support/digests.h"
#include "support/files.h"
#include "support/shown_text.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using harness::Dialog;

namespace {

struct ResourceCounts {
    DWORD handles;
    DWORD windows;
    DWORD userObjects;
    DWORD gdiObjects;
    std::size_t heapBytes;
};

WINDOWS_FUNCTION(LONG, NtQuerySystemInformation, ULONG informationClass, PVOID information, ULONG length,
                 PULONG returned);

// The system's handle table, as Wine gives it (its GetProcessHandleCount says 0).
DWORD HandlesOf(DWORD processId)
{
    // Laid over the bytes that the query returns, so the order and width of the fields must stay
    // as they are.
    struct Entry {
        ULONG processId;
        BYTE type;
        BYTE flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    static const NtQuerySystemInformationFunction query = FindNtQuerySystemInformation(GetModuleHandleW(L"ntdll.dll"));
    // 1 << 22 is 4 MiB. Being static, the buffer is allocated once and is not itself a change
    // between two counts. If the table does not fit, the query fails and the function returns 0.
    static std::vector<BYTE> table(1 << 22);
    ULONG length = 0;
    const ULONG kSystemHandleInformation = 16;
    if (query == nullptr ||
        query(kSystemHandleInformation, table.data(), static_cast<ULONG>(table.size()), &length) != 0)
        return 0;
    const ULONG count = *reinterpret_cast<ULONG*>(table.data());
    // The entries hold a pointer and so start at pointer alignment: 4 bytes in for a 32-bit build,
    // 8 for a 64-bit one, although the count takes only 4.
    const Entry* entries = reinterpret_cast<const Entry*>(table.data() + sizeof(ULONG_PTR));
    DWORD mine = 0;
    for (ULONG i = 0; i < count; ++i)
        mine += entries[i].processId == processId;
    return mine;
}

// The counter comes in through lParam, and TRUE keeps the enumeration going. The sum is meant for
// comparison with another one made the same way.
BOOL CALLBACK CountWindow(HWND window, LPARAM lParam)
{
    ++*reinterpret_cast<DWORD*>(lParam);
    EnumChildWindows(window, CountWindow, lParam);
    return TRUE;
}

// The bytes in use in the C runtime's heap, block by block: where operator new
// and malloc take from, in the dialog's code as in the test's. (The system's
// own libraries keep theirs in the process heap, and Wine 10's grow there by
// some 190 bytes a round whatever the program does.)
std::size_t RuntimeHeapBytesInUse()
{
    const HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle()); // NOLINT(performance-no-int-to-ptr)
    std::size_t inUse = 0;
    if (!HeapLock(heap))
        return 0;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry)) {
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0)
            inUse += entry.cbData;
    }
    HeapUnlock(heap);
    return inUse;
}

// This process's: the dialog's code runs in it.
ResourceCounts Counts()
{
    ResourceCounts counts = {};
    GetProcessHandleCount(GetCurrentProcess(), &counts.handles);
    counts.handles = std::max(counts.handles, HandlesOf(GetCurrentProcessId()));
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&counts.windows));
    counts.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    counts.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    counts.heapBytes = RuntimeHeapBytesInUse();
    return counts;
}

TEST(SlowLongRun, AThousandDigestsComparisonsAndDropsInOneWindow)
{
    test_support::ScratchFolder folder("endurance");
    std::vector<std::wstring> names;
    std::vector<std::wstring> digests;
    for (std::size_t size : {0u, 1u, 513u, 4096u, 70000u, 1u << 20}) {
        names.push_back(folder.File(L"file-" + std::to_wstring(size), test_support::LcgMessage(size)));
        digests.push_back(test_support::OracleFileDigest(names.back()));
    }
    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    ResourceCounts warm = {};
    const int kRounds = 1000;
    int wrong = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::size_t which = static_cast<std::size_t>(round) % names.size();
        dialog.SetText(IDC_FILE_NAME, names[which]);
        if (!dialog.Text(IDC_MD5_VALUE).empty())
            ++wrong;
        dialog.Press(IDC_CALCULATE);
        if (dialog.Text(IDC_MD5_VALUE) != digests[which])
            ++wrong;
        dialog.Paste(IDC_REFERENCE, round % 2 ? digests[which] : digests[(which + 1) % names.size()]);
        const bool match = round % 2 || digests[which] == digests[(which + 1) % names.size()];
        if (dialog.Compare().text !=
            test_support::Shown(match ? PELORIN_TEXT_VALUES_MATCH : PELORIN_TEXT_VALUES_DIFFER))
            ++wrong;
        EXPECT_TRUE(dialog.Drop({names[which]}));
        if (dialog.Text(IDC_MD5_VALUE) != digests[which])
            ++wrong;
        dialog.SetText(IDC_REFERENCE, L"");
        harness::g_boxes.clear();
        if (round == 49)
            warm = Counts();
    }
    const ResourceCounts last = Counts();
    for (const auto& [when, counts] : {std::make_pair(50, warm), std::make_pair(kRounds, last)})
        std::printf("after %d rounds: %lu handles, %lu windows, %lu USER and %lu GDI objects (GetGuiResources), "
                    "%zu bytes in the C runtime's heap\n",
                    when, counts.handles, counts.windows, counts.userObjects, counts.gdiObjects, counts.heapBytes);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(warm.handles, 0u) << "no handle count to be had";
    EXPECT_LE(last.handles, warm.handles + 4);
    EXPECT_LE(last.windows, warm.windows);
    EXPECT_LE(last.userObjects, warm.userObjects + 4);
    EXPECT_LE(last.gdiObjects, warm.gdiObjects + 4);
    EXPECT_GT(warm.heapBytes, 0u) << "no heap to walk";
    // Wine 10's C runtime keeps some 10 bytes a round of its own (Wine 8's
    // none); a block the dialog's code kept each round would be 32 or more.
    EXPECT_LE(last.heapBytes, warm.heapBytes + static_cast<std::size_t>(32 * (kRounds - 50)))
        << "the dialog's code keeps memory a round";
    // Every digest is still right at the end.
    for (std::size_t i = 0; i < names.size(); ++i) {
        dialog.SetText(IDC_FILE_NAME, names[i]);
        dialog.Press(IDC_CALCULATE);
        EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), digests[i]);
    }
}

TEST(SlowLongRun, FileOver4GiB)
{
    test_support::ScratchFolder folder("window-large");
    const std::wstring name = folder.Path(L"sparse.bin");
    test_support::WriteFileOver4GiB(name);

    Dialog dialog;
    ASSERT_TRUE(dialog.Made());
    dialog.SetText(IDC_FILE_NAME, name);
    dialog.Press(IDC_CALCULATE);
    const std::string digest = test_support::kOver4GiBDigest;
    EXPECT_EQ(dialog.Text(IDC_MD5_VALUE), std::wstring(digest.begin(), digest.end()));
}

} // namespace
