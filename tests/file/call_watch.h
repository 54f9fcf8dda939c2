// The calls a switch makes on the terrain file, as a test program that puts
// its own definitions in front of them sees them. Each system's
// interposed_calls.cpp stands in for the calls its file object makes (on
// Linux the C library's, by defining them; on Windows the system DLLs', by
// link-time wrapping), tells the watched file by its identity, whatever name
// or handle reaches it, and hands every call on it to the functions here,
// which count and record it, or make it fail or kill the process, as the
// test asks. Calls on other files, and every call while nothing is watched,
// pass on untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class Fault {
    None,
    Io,   // the device reports an input or output error
    Full, // the disk is full
    Kill, // the process ends there and then, as in a power cut
};

// What a call did to the file's bytes.
enum class Happened {
    Other, // nothing: it opened, looked, locked or closed
    Read,  // read the byte at offset
    Write, // wrote byte at offset
    Sync,  // made everything written so far reach the device
};

// One call made on the watched file, by the system's name for it, with what
// the call was asked for beyond that where it matters (the lease asked for,
// the sharing allowed): 0 otherwise.
struct Event {
    std::string call{};
    Happened what = Happened::Other;
    std::int64_t offset = 0;
    unsigned char byte = 0;
    long asked = 0;
};

struct Watch {
    std::map<std::string, int> made;   // the calls made on the file, by name
    std::vector<Event> events;         // in order
    std::vector<std::string> openedAs; // the names the system was given to open it by
    std::string failing;               // the call to fail...
    int failingOccurrence = 0;         // ...the how manyeth time it is made; 0: none
    Fault fault = Fault::None;
    std::optional<std::size_t> eventsBeforeFailure; // once the fault came
    int writeDelayMilliseconds = 0;  // a slow writer waits this long before each write
    bool announceFirstWrite = false; // prints one byte on standard output once one is out
};

// Watches the file at path (UTF-8) from now on, afresh; false when there is
// no such file.
bool StartWatching(const std::string& path);
void StopWatching();
bool Watching();
Watch& TheWatch();

// For interposed_calls.cpp. Counts a call on the watched file and gives the
// fault it is to suffer, Fault::None when it goes through; a kill happens
// here and now.
Fault FaultOf(const std::string& call);
// Before a write goes through: the slow writer's wait.
void BeforeWrite();
// Records a call that went through.
void Record(const Event& event);

// Defined by each system's interposed_calls.cpp.
//
// Takes note of what the file at path is, to know it by; false when there
// is none.
bool IdentifyWatchedFile(const std::string& path);
// The calls of a whole switch before it reads the table positions, and
// after its last sync, in order, as this system's file object makes them.
std::vector<Event> CallsBeforeTheReads();
std::vector<Event> CallsAfterTheLastSync();
// Ends this process at once, closing nothing itself, with the status of a
// killed process (kKilledStatus, child_process.h).
[[noreturn]] void KillThisProcess();
void SleepMilliseconds(int milliseconds);
