// A handle that shares nothing: Windows refuses every other open of the file
// while it is open, this process's own included, as it judges every handle
// alike.
#include "kept_from_reading.h"

#include <windows.h>

struct KeptFromReading::System {
    HANDLE Handle = INVALID_HANDLE_VALUE;
};

KeptFromReading::KeptFromReading(const std::filesystem::path& file)
    : system_(std::make_unique<System>()) {
    system_->Handle = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (system_->Handle == INVALID_HANDLE_VALUE) {
        problem_ = "the file could not be opened without sharing (error " +
                   std::to_string(GetLastError()) + ")";
    }
}

KeptFromReading::~KeptFromReading() {
    if (system_->Handle != INVALID_HANDLE_VALUE) {
        CloseHandle(system_->Handle);
    }
}
