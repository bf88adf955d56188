// Loses one block on purpose: memcheck, as the tests run it, must fail it.
#include <cstdlib>

int main()
{
    void* volatile block = std::malloc(64); // NOLINT(clang-analyzer-unix.Malloc)
    block = nullptr;                        // cppcheck-suppress memleak
    return block == nullptr ? 0 : 1;
}
