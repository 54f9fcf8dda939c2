// A regular file that this program cannot open to read for as long as the
// object lives, kept from it as another program can on each system: on
// Linux, another process's write lease, which a reader's open waits for up
// to the kernel's lease-break time (45 s by default); on Windows, a handle
// that shares nothing. Each system's test folder defines it in
// kept_from_reading.cpp.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class KeptFromReading {
public:
    explicit KeptFromReading(const std::filesystem::path& file);
    KeptFromReading(const KeptFromReading&) = delete;
    KeptFromReading& operator=(const KeptFromReading&) = delete;
    // Lets the file go.
    ~KeptFromReading();

    // Why the file is not kept from reading; "" while it is.
    [[nodiscard]] const std::string& Problem() const { return problem_; }

private:
    struct System; // the other program's hold
    std::unique_ptr<System> system_;
    std::string problem_;
};
