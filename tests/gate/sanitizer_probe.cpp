// Shifts a signed value past what int holds, the undefined behaviour the
// engine's arithmetic must never have: built with the sanitizers as the tests
// build the code, the run must stop there. Had it gone on, it ends with 0.
#include <cstdio>

int main(int argc, char**)
{
    const int large = 0x20000040 * argc; // known only when it runs
    const int shifted = large << 3;      // NOLINT(hicpp-signed-bitwise): the finding is the point
    (void)std::printf("went on past the shift: %d\n", shifted);
    return 0;
}
