// An open descriptor, owned: closed when it goes, unless closed before, so
// that no early return leaves one open.
#pragma once

#include <unistd.h>

#include <utility>

namespace os {

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int value) : value_(value) {}
    Descriptor(Descriptor&& other) noexcept : value_(std::exchange(other.value_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Close();
            value_ = std::exchange(other.value_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }

    explicit operator bool() const { return value_ >= 0; }
    [[nodiscard]] int Get() const { return value_; }

    // Closes it now; false when the close failed, which still releases it.
    bool Close() { return value_ < 0 || ::close(std::exchange(value_, -1)) == 0; }

private:
    int value_ = -1;
};

} // namespace os
