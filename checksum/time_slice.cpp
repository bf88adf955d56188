/*
 * Lets other ready threads run, without asking for a timed wait.
 */
#include "checksum/time_slice.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void YieldTimeSlice()
{
    Sleep(0);
}
#else
#include <thread>

void YieldTimeSlice()
{
    std::this_thread::yield();
}
#endif
