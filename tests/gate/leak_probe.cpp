// Loses one block on purpose: memcheck, as the tests run it, must fail it,
// and so must LeakSanitizer in the build with the sanitizers.
#include <cstdlib>

// NOLINTBEGIN(clang-analyzer-deadcode.DeadStores,clang-analyzer-unix.Malloc): the leak is the point.
int main()
{
    const void* volatile block = std::malloc(64);
    block = nullptr; // cppcheck-suppress memleak
    return block == nullptr ? 0 : 1;
}
// NOLINTEND(clang-analyzer-deadcode.DeadStores,clang-analyzer-unix.Malloc)
