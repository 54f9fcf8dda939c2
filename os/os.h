// What the program needs from the operating system: its own file name, the
// rules of its paths, the terrain file as an owning file object opened by a
// UTF-8 name, and the turn that copies of the program take at it. The core
// uses all of it; the entry only the program's own name, for the
// application's title, and whether it runs under Wine, for its help. Each
// system has one implementation folder, with files of the same names
// defining the same functions; the build picks it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace os {

// Full UTF-8 file name of the running executable, as the system reports it
// (never taken from the command line or the working directory); empty when
// the system cannot report it, or not exactly, so that no other file is
// ever taken for the program's.
std::string ExecutableFileName();

// True where the program runs under Wine, whose Windows programs keep each
// other out of a file only within one Wine prefix, and so do not see a
// Linux program that has the file open.
bool RunsUnderWine();

// The characters after which a file name's directory part ends.
std::string_view PathDelimiters();

// The separator used to join folder names.
char DirectorySeparator();

// True when name is absolute: one that names the same file from any working
// folder and drive, which the system completes from neither.
bool IsAbsoluteFileName(std::string_view name);

// The name under which `name` exists below `folder`, each of its components
// matched without regard to ASCII case where the file system would not;
// name itself when it exists or when nothing matches. A folder ends with its
// delimiter, or is empty for the working directory.
std::string ExistingCaseOf(const std::string& folder, const std::string& name);

// The existing `name` below `folder` as the disk spells each of its
// components, for telling the user which file was found; name itself where
// one cannot be read. A folder as for ExistingCaseOf.
std::string CaseOnDiskOf(const std::string& folder, const std::string& name);

enum class FileAccess {
    Read,   // reading only
    Update, // reading and writing in place a file that exists: never created or truncated
};

// Why the system refuses, or would refuse, to open a file for an update.
// The core tells the user these same causes, as what keeps a switch from
// writing (SwitchBlock).
enum class UpdateRefusal {
    None,               // no cause known
    InUse,              // another program has the file open, mapped or leased, or denies writing
    ReadOnly,           // no write permission bit, the read-only attribute, a read-only
                        // mount, or the immutable or append-only flag
    NeedsAdministrator, // Windows: writing is denied to this user, the file not being read-only
    NeedsOwner,         // Linux: only the file's owner may write it, or hold it alone
    UnsupportedDrive,   // Linux: a file system where the system cannot vouch that nobody else
                        // has it
};

// A stretch of a file: Length bytes from Start on.
struct FileSpan {
    std::int64_t Start = 0;
    std::int64_t Length = 0;
};

// One open regular file, owned: it closes itself when it goes, and its few
// operations are those the terrain file needs, each at a 64-bit offset and
// each saying whether it worked. What the system holds for it stays inside
// the system's folder.
class File {
public:
    // Opens the regular file `name` below `folder` (UTF-8; the folder as for
    // ExistingCaseOf; the name may hold folders of its own). What is not a
    // regular file is refused without being opened, and a read-only file
    // (writable by nobody) is never opened for an update, not even with the
    // administrator's rights. Run as root on Linux, the file must also lie
    // within the folder, reached by no link that leads out of it. For an
    // update the file is this program's alone to write until it is closed:
    // refused when another program has it open for writing and, where the
    // system has no sharing rules of its own (Linux), when another program
    // has it open or mapped at all, or when the system cannot vouch that
    // none has, whose opens and truncations then wait until it is closed.
    // Where the system has byte-range locks that others' reads and writes
    // meet (Windows), an update also locks `held`, the stretch it is to
    // write, against every other program until it is closed, and is refused
    // where another program holds a lock of either kind there; a file open
    // for reading keeps the stretch, for UpdateRefused. An empty stretch is
    // not locked. An empty File when refused or not opened.
    static File Open(const std::string& folder, const std::string& name, FileAccess access,
                     FileSpan held = {});

    File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // Closes a file still open, quietly.
    ~File();

    explicit operator bool() const { return system_ != nullptr; }

    // For an empty File, whether Open found no regular file at the name:
    // nothing there, or a folder, a FIFO, a device or a socket. False for a
    // regular file that could not be opened (its permissions, another
    // program's sharing mode or lease), which is there all the same.
    [[nodiscard]] bool NoRegularFile() const { return noRegularFile_; }

    // For an empty File with no regular file at the name: whether the name
    // is a link, at the file or at a folder of it, that leads out of the
    // folder, which Open run as root does not follow.
    [[nodiscard]] bool LedOutOfFolder() const { return ledOutOfFolder_; }

    // For an empty File that an update's Open refused: the cause it met;
    // None where it was not refused for one of these.
    [[nodiscard]] UpdateRefusal Refused() const { return refused_; }

    // For a File open for reading: the cause for which an update's Open
    // would refuse the file now, by the checks that Open makes, none of
    // which changes anything or keeps another program out for longer than
    // the check itself; None where it would open it.
    [[nodiscard]] UpdateRefusal UpdateRefused() const;

    // The file's length in bytes when it was opened.
    [[nodiscard]] std::int64_t Size() const;

    // The byte at offset; nothing past the end, or when the read fails.
    [[nodiscard]] std::optional<std::uint8_t> ReadByte(std::int64_t offset) const;

    // Fills bytes from offset on, in as few reads as the system needs; false
    // when the file ends before they are all read, or a read fails.
    [[nodiscard]] bool Read(std::int64_t offset, std::span<std::uint8_t> bytes) const;

    // Writes one byte at offset, in place; false when it could not.
    bool WriteByte(std::int64_t offset, std::uint8_t value);

    // Makes everything written so far durable on the device, so that no
    // later write can reach the disk before it.
    bool Sync();

    // Lets others at the file again and closes it; false when either failed.
    // The File is empty after.
    bool Close();

private:
    struct System; // the system's own hold on the open file
    explicit File(std::unique_ptr<System> system);
    static File NothingRegularThere() {
        File file;
        file.noRegularFile_ = true;
        return file;
    }
    static File LinkOutOfFolder() {
        File file = NothingRegularThere();
        file.ledOutOfFolder_ = true;
        return file;
    }
    static File RefusedFor(UpdateRefusal refusal) {
        File file;
        file.refused_ = refusal;
        return file;
    }
    std::unique_ptr<System> system_;
    bool noRegularFile_ = false;
    bool ledOutOfFolder_ = false;
    UpdateRefusal refused_ = UpdateRefusal::None;
};

// One copy's turn at the terrain file: while one copy of the program holds
// it, no other copy on this system looks at the file or switches it, so that
// none takes another's look or switch for a host's, nor reads a switch half
// done. It is the program's own: no other program takes it or is kept out by
// it, and neither the kernel's lease nor Windows' sharing counts it as a
// holder of the file. It is let go when the Turn goes.
class Turn {
public:
    // Waits at most `longest` for the turn at the file `name` below `folder`
    // (as for File::Open). Where there is no turn to be had, as where
    // nothing stands at the name, the Turn holds none and none is missed:
    // what is there is looked at as it is.
    static Turn Take(const std::string& folder, const std::string& name,
                     std::chrono::milliseconds longest);

    Turn();
    Turn(Turn&& other) noexcept;
    Turn& operator=(Turn&& other) noexcept;
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn();

    // Whether another copy held the turn all the while Take waited.
    [[nodiscard]] bool Missed() const { return missed_; }

private:
    struct System; // the system's own hold on the turn
    std::unique_ptr<System> system_;
    bool missed_ = false;
};

} // namespace os
