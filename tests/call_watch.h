// The calls a switch makes on the terrain file, as a test program that puts
// its own definitions in front of them sees them. Each system's
// interposed_calls.cpp stands in for the calls its file object makes (on
// Linux the C library's, by defining them; on Windows the system DLLs', by
// link-time wrapping) and hands every call on the watched file to the
// functions here, which count and record it, or make it fail or kill the
// process, as the test asks. Calls on other files, and every call while
// nothing is watched, pass on untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class Fault {
    None,
    Io,   // the device reports an input or output error
    Full, // the disk is full
    Kill, // the process ends there and then, as in a power cut
};

// What a call did to the terrain file.
enum class Happened {
    OnlyWriter, // the file became this process's alone to write
    Write,      // one byte written at offset
    Sync,       // everything written so far reached the device
    Close,
};

struct Event {
    Happened what;
    std::int64_t offset = 0;
    unsigned char byte = 0;
};

struct Watch {
    std::string terrainPath;           // the watched file, as the core is given it
    std::map<std::string, int> made;   // the calls made on it, by the system's names
    std::vector<Event> events;         // what they did to it, in order
    std::vector<std::string> openedAs; // the names the system was given to open it by
    std::string failing;               // the call to fail...
    int failingOccurrence = 0;         // ...the how manyeth time it is made; 0: none
    Fault fault = Fault::None;
    std::size_t eventsBeforeFailure = 0;
    int writeDelayMilliseconds = 0;  // a slow writer waits this long before each write
    bool announceFirstWrite = false; // prints one byte on standard output once the first is out
};

// Watches the file at terrainPath from now on, afresh.
void StartWatching(const std::string& terrainPath);
void StopWatching();
bool Watching();
Watch& TheWatch();

// For interposed_calls.cpp. Counts a call on the watched file and gives the
// fault it is to suffer, Fault::None when it goes through; a kill happens
// here and now.
Fault FaultOf(const char* call);
// Before a write goes through: the slow writer's wait.
void BeforeWrite();
// Records what a call did to the watched file.
void Record(const Event& event);

// Defined by each system's interposed_calls.cpp: ends this process at once,
// with nothing closed or flushed by the program itself, and the status of a
// killed process (kKilledStatus, child_process.h).
[[noreturn]] void KillThisProcess();
void SleepMilliseconds(int milliseconds);
