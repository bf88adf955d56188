#ifndef PELORIN_CHECKSUM_TIME_SLICE_H
#define PELORIN_CHECKSUM_TIME_SLICE_H

// Gives up the rest of the thread's time slice (Sleep(0) on Windows).
void YieldTimeSlice();

#endif
