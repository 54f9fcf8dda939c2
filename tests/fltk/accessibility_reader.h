// A screen reader's view of this process's forms, through AT-SPI: a reader
// process (accessibility_reader.py) in a private session bus of its own with
// an accessibility bus on which assistive technology is on. Once it is
// started, this process's session bus is that one, so that a form mapped from
// then on starts its bridge there. While the reader reads, FLTK's loop runs,
// as the bridge answers from it.
#pragma once

#include "backend_driver.h"

#include <string>
#include <sys/types.h>
#include <vector>

class AccessibilityReader {
public:
    // Starts the reader; Lacking says why it could not.
    AccessibilityReader();
    // Ends the reader, and with it its buses.
    ~AccessibilityReader();
    AccessibilityReader(const AccessibilityReader&) = delete;
    AccessibilityReader& operator=(const AccessibilityReader&) = delete;

    const std::string& Lacking() const { return lacking_; }
    // The controls of this process's window under that caption, in order;
    // none where the reader could not read them (Lacking then says why).
    std::vector<AccessibleSeen> Read(const std::string& caption);

private:
    // The reader's next line, read while FLTK's loop runs; false at its end
    // or after the bound.
    bool ReadLine(std::string& line);

    pid_t reader_ = -1;
    int requests_ = -1;
    int answers_ = -1;
    std::string pending_;
    std::string lacking_;
};
