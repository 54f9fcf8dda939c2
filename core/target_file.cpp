#include "target_file.h"

#include "os.h"

namespace {

constexpr int kProbeRow = 0;
// TargetRelativePath has these many components; their case may differ on disk.
constexpr int kRelativeComponents = 2;

// An empty path is no file at all: nothing is opened, not even relative to
// the working directory.
os::File OpenTarget(const std::string& targetPath, os::FileAccess access) {
    if (targetPath.empty()) {
        return {};
    }
    os::File file = os::File::Open(targetPath, access);
    if (!file) {
        const std::string existing = os::ExistingCaseOf(targetPath, kRelativeComponents);
        if (existing != targetPath) {
            file = os::File::Open(existing, access);
        }
    }
    return file;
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
// else already is. The second sync makes the switch durable before the
// dialog reports it.
bool WriteInDurableOrder(os::File& file, const PatchTable& table) {
    return WriteBody(file, table) && file.Sync() && WriteRow(file, table[kProbeRow]) && file.Sync();
}

} // namespace

std::string TargetRelativePath() {
    return std::string("terrains") + os::DirectorySeparator() + "qtv7eur.lcf";
}

std::string_view ProgramDirOf(std::string_view fileName, std::string_view delimiters) {
    const auto last = fileName.find_last_of(delimiters);
    return last == std::string_view::npos ? std::string_view() : fileName.substr(0, last + 1);
}

TargetLocation ResolveTargetPath() {
    TargetLocation location;
    location.ProgramDir = ProgramDirOf(os::ExecutableFileName(), os::PathDelimiters());
    // Without the program's own folder a relative path would name the working
    // directory's file: another installation's, or none the user meant.
    if (!location.ProgramDir.empty()) {
        location.TargetPath = location.ProgramDir + TargetRelativePath();
    }
    return location;
}

bool ProbeInstalled(const std::string& targetPath) {
    const os::File file = OpenTarget(targetPath, os::FileAccess::Read);
    if (!file) {
        return false;
    }
    const PatchEntry& probe = NewData[kProbeRow];
    return file.ReadByte(probe.Offset) == ByteOf(probe);
}

WriteResult WriteTable(const std::string& targetPath, const PatchTable& table) {
    os::File file = OpenTarget(targetPath, os::FileAccess::Update);
    if (!file) {
        return WriteResult::CouldNotOpen;
    }
    // Offsets ascend, so a file with a byte at the last one holds them all;
    // writing past the end of a shorter file would lengthen it.
    if (file.Size() <= table.back().Offset) {
        return WriteResult::TooShort;
    }
    const bool written = WriteInDurableOrder(file, table);
    const bool closed = file.Close();
    return written && closed ? WriteResult::Written : WriteResult::WriteFailed;
}
