// A stdio stream over a file descriptor that reads and writes at the stream's
// own position with pread and pwrite, so that a seek is bookkeeping instead
// of a call into the kernel: the terrain file is patched one byte at a time at
// scattered places, and each seek would otherwise cost an lseek.
#pragma once

#include <cstdio>

namespace os {

// An unbuffered stream for mode "rb" or "rb+" that owns descriptor from now
// on, closing it with the stream; nullptr (and descriptor closed) on failure.
std::FILE* OpenPositionedStream(int descriptor, const char* mode);

} // namespace os
