// The component layer's exception class: raised by the layer itself (for a
// broken layout, say) and by event handlers, and shown in the standard error
// box when it reaches the application.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};
