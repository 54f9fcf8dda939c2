#include "target_file.h"

#include "os.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace {

constexpr int kProbeRow = 0;

struct OpenedTarget {
    os::File File;
    std::string Name; // the name below the folder it was opened by, in the case found on the
                      // disk; empty if not
};

// The stretch from the first table position to the last, which a switch
// holds against others' byte-range locks; offsets ascend.
os::FileSpan TableSpan() {
    const std::int64_t start = DefaultData.front().Offset;
    return {start, DefaultData.back().Offset - start + 1};
}

// An empty path is no file at all: nothing is opened, not even relative to
// the working directory.
OpenedTarget OpenTargetFound(const TargetLocation& target, os::FileAccess access) {
    if (target.TargetPath.empty()) {
        return {};
    }
    os::File file = os::File::Open(target.ProgramDir, target.RelativePath, access, TableSpan());
    if (file) {
        return {std::move(file), target.RelativePath};
    }
    const std::string existing = os::ExistingCaseOf(target.ProgramDir, target.RelativePath);
    if (existing != target.RelativePath) {
        file = os::File::Open(target.ProgramDir, existing, access, TableSpan());
        if (file) {
            return {std::move(file), existing};
        }
    }
    // Not opened: the File still tells whether there was a regular file.
    return {std::move(file), {}};
}

os::File OpenTarget(const TargetLocation& target, os::FileAccess access) {
    return OpenTargetFound(target, access).File;
}

// How long a look or a switch waits for another copy's: a copy's look takes
// milliseconds, and its switch little longer, but for its syncs. As long as
// a read waits for a lease held elsewhere, so that a look still answers
// within its time limit (timed_look.h).
constexpr auto kTurnWait = std::chrono::seconds(1);

// This copy's turn at the file, for everything that opens it: a look's open
// counts against another copy's trial of the lease as a host's would, and a
// look beside a switch would read it half done. An empty path has none.
os::Turn TakeTurn(const TargetLocation& target) {
    if (target.TargetPath.empty()) {
        return {};
    }
    return os::Turn::Take(target.ProgramDir, target.RelativePath, kTurnWait);
}

// Whether the folder above the program's holds a regular file where the
// program looks for its own, as when an archive unpacked into the host's
// folder leaves the program in a folder of its own. Only looked at, to say
// where the program should go: it never works on that file.
bool HeldOneFolderUp(const TargetLocation& target) {
    const std::string& programDir = target.ProgramDir;
    if (programDir.size() < 2) {
        return false;
    }
    const std::string above(ProgramDirOf(
        std::string_view(programDir).substr(0, programDir.size() - 1), os::PathDelimiters()));
    if (!os::IsAbsoluteFileName(above)) {
        return false;
    }
    const os::File file = OpenTarget(TargetLocationIn(above), os::FileAccess::Read);
    return file || !file.NoRegularFile();
}

// Offsets ascend, so a file with a byte at the last one holds them all;
// writing past the end of a shorter file would lengthen it.
bool HoldsEveryPosition(const os::File& file) { return file.Size() > DefaultData.back().Offset; }

enum class Contents {
    Default, // every table position holds the default data's byte
    New,     // every table position holds the new data's byte
    Mixed,   // each holds the byte of one data set or the other, of both in all
    Foreign, // one holds a byte of neither
    Unread,  // one could not be read
};

// A position whose bytes are the same in both data sets tells neither apart.
struct SeenOfEach {
    bool Default = false;
    bool New = false;
};

// The longest stretch of the file a look reads at once.
constexpr std::size_t kLongStretch = 16384;

// False when the byte is of neither data set.
bool Note(int row, std::uint8_t byte, SeenOfEach& seen) {
    const bool isDefault = byte == ByteOf(DefaultData[row]);
    const bool isNew = byte == ByteOf(NewData[row]);
    if (isDefault != isNew) {
        seen.Default = seen.Default || isDefault;
        seen.New = seen.New || isNew;
    }
    return isDefault || isNew;
}

Contents Judged(const SeenOfEach& seen) {
    if (seen.Default && seen.New) {
        return Contents::Mixed;
    }
    return seen.New ? Contents::New : Contents::Default;
}

// Default, New or Mixed when every table position holds the byte of one of
// the two data sets there, a mix of the two included, as an interrupted switch leaves it. A
// file of another version of the host, or one another add-on changed, holds
// other bytes, which writing either table would destroy for good.
//
// Each read takes in as many rows as fit in stretchLength bytes of the file.
// A look reads long stretches, a handful of reads for all 137 positions,
// where a byte at a time costs 137 calls into the file server under Wine. A
// switch reads each position on its own, a read beside each of its writes.
Contents ReadContents(const os::File& file, std::size_t stretchLength) {
    std::array<std::uint8_t, kLongStretch> stretch{};
    const auto longest = static_cast<std::int64_t>(std::min(stretchLength, stretch.size()));
    SeenOfEach seen;
    for (int first = 0; first < PatchEntryCount;) {
        const std::int64_t start = DefaultData[first].Offset;
        int end = first + 1;
        while (end < PatchEntryCount && DefaultData[end].Offset - start < longest) {
            ++end;
        }
        const auto length = static_cast<std::size_t>(DefaultData[end - 1].Offset - start + 1);
        if (!file.Read(start, std::span(stretch).first(length))) {
            return Contents::Unread;
        }
        for (int row = first; row < end; ++row) {
            if (!Note(row, stretch.at(static_cast<std::size_t>(DefaultData[row].Offset - start)),
                      seen)) {
                return Contents::Foreign;
            }
        }
        first = end;
    }
    return Judged(seen);
}

bool WriteRow(os::File& file, const PatchEntry& row) {
    return file.WriteByte(row.Offset, ByteOf(row));
}

bool WriteBody(os::File& file, const PatchTable& table) {
    for (int row = 0; row < PatchEntryCount; ++row) {
        if (row != kProbeRow && !WriteRow(file, table[row])) {
            return false;
        }
    }
    return true;
}

// The order that keeps the probe truthful through a failure, a kill or a
// power cut: every other row, synced to the device, and only then the probe
// row, synced again. Until the probe byte is on the disk the file reads as it
// did before, so the same switch can be made again; once it is, everything
// else already is. The second sync makes the switch durable before the file
// is let go (the close) and the dialog reports it. Where that sync fails, the
// file reads as switched but the probe byte may not be on the device: a power
// cut leaves it, at worst, reading as before, with the rest already switched.
bool WriteInDurableOrder(os::File& file, const PatchTable& table) {
    return WriteBody(file, table) && file.Sync() && WriteRow(file, table[kProbeRow]) && file.Sync();
}

// What the file open for reading holds, and what would keep a switch from
// writing it.
TargetLook LookAtOpened(const os::File& file) {
    if (!HoldsEveryPosition(file)) {
        return {TargetState::Unrecognised};
    }
    TargetState state = TargetState::Unreadable;
    switch (ReadContents(file, kLongStretch)) {
    case Contents::Default:
        state = TargetState::Default;
        break;
    case Contents::New:
        state = TargetState::New;
        break;
    case Contents::Mixed:
        state = TargetState::Mixed;
        break;
    case Contents::Foreign:
        return {TargetState::Unrecognised};
    case Contents::Unread:
        return {TargetState::Unreadable};
    }
    return {state, file.UpdateRefused()};
}

} // namespace

std::string TargetRelativePath() {
    return std::string("terrains") + os::DirectorySeparator() + "qtv7eur.lcf";
}

std::string_view ProgramDirOf(std::string_view fileName, std::string_view delimiters) {
    const auto last = fileName.find_last_of(delimiters);
    return last == std::string_view::npos ? std::string_view() : fileName.substr(0, last + 1);
}

TargetLocation TargetLocationIn(const std::string& programDir, const std::string& relativePath) {
    return {programDir, relativePath, programDir + relativePath};
}

TargetLocation TargetLocationOf(std::string_view ownName) {
    if (!os::IsAbsoluteFileName(ownName)) {
        return {};
    }
    return TargetLocationIn(std::string(ProgramDirOf(ownName, os::PathDelimiters())));
}

TargetLocation ResolveTargetPath() { return TargetLocationOf(os::ExecutableFileName()); }

bool ProbeInstalled(const TargetLocation& target) {
    const os::Turn turn = TakeTurn(target);
    const os::File file = OpenTarget(target, os::FileAccess::Read);
    if (!file) {
        return false;
    }
    const PatchEntry& probe = NewData[kProbeRow];
    return file.ReadByte(probe.Offset) == ByteOf(probe);
}

TargetLook LookAtTarget(const TargetLocation& target) {
    if (target.TargetPath.empty()) {
        return {TargetState::FolderUnknown};
    }
    // Another copy that keeps its turn this long is stuck in it, and the
    // file may be half switched.
    const os::Turn turn = TakeTurn(target);
    if (turn.Missed()) {
        return {TargetState::Unreadable};
    }
    const OpenedTarget opened = OpenTargetFound(target, os::FileAccess::Read);
    if (!opened.File) {
        if (opened.File.LedOutOfFolder()) {
            return {TargetState::LinkedOut};
        }
        if (!opened.File.NoRegularFile()) {
            return {TargetState::Unreadable};
        }
        return {HeldOneFolderUp(target) ? TargetState::OneFolderTooDeep : TargetState::NoFile};
    }
    TargetLook look = LookAtOpened(opened.File);
    look.Found = target.ProgramDir + os::CaseOnDiskOf(target.ProgramDir, opened.Name);
    return look;
}

SwitchOutcome SwitchTarget(const TargetLocation& target, const PatchTable& table) {
    const TargetState wanted = &table == &NewData ? TargetState::New : TargetState::Default;
    const os::Turn turn = TakeTurn(target);
    if (turn.Missed()) {
        return {WriteResult::CouldNotOpen, SwitchBlock::None, wanted};
    }
    os::File file = OpenTarget(target, os::FileAccess::Update);
    if (!file) {
        return {WriteResult::CouldNotOpen, file.Refused(), wanted};
    }
    if (!HoldsEveryPosition(file)) {
        return {WriteResult::TooShort, SwitchBlock::None, wanted};
    }
    switch (ReadContents(file, 1)) {
    case Contents::Default:
    case Contents::New:
    case Contents::Mixed:
        break;
    case Contents::Foreign:
    case Contents::Unread:
        return {WriteResult::ForeignData, SwitchBlock::None, wanted};
    }
    const bool written = WriteInDurableOrder(file, table);
    const bool closed = file.Close();
    return {written && closed ? WriteResult::Written : WriteResult::WriteFailed, SwitchBlock::None,
            wanted};
}

WriteResult WriteTable(const TargetLocation& target, const PatchTable& table) {
    return SwitchTarget(target, table).Result;
}
