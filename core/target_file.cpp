#include "target_file.h"

#include "system_files.h"

#include <cstdio>

namespace {

constexpr int kProbeRow = 0;
// TargetRelativePath has these many components; their case may differ on disk.
constexpr int kRelativeComponents = 2;

// Unbuffered: every access is one byte at a known place, and a buffer would
// only read the block around each seek for nothing.
std::FILE* OpenTarget(const std::string& targetPath, const char* mode) {
    std::FILE* file = os::OpenFile(targetPath, mode);
    if (file == nullptr) {
        const std::string existing = os::ExistingCaseOf(targetPath, kRelativeComponents);
        if (existing != targetPath) {
            file = os::OpenFile(existing, mode);
        }
    }
    if (file != nullptr) {
        std::setvbuf(file, nullptr, _IONBF, 0);
    }
    return file;
}

// The file's length, or -1 when it cannot be told.
long LengthOf(std::FILE* file) {
    return std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
}

bool WriteRow(std::FILE* file, const PatchEntry& row) {
    return std::fseek(file, row.Offset, SEEK_SET) == 0 && std::fputc(row.Value & 0xFF, file) != EOF;
}

// Everything but the probe row, then flushed, so that the probe row is only
// written once all the others have reached the file.
bool WriteBody(std::FILE* file, const PatchTable& table) {
    for (int row = 0; row < PatchEntryCount; ++row) {
        if (row != kProbeRow && !WriteRow(file, table[row])) {
            return false;
        }
    }
    return std::fflush(file) == 0;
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
    location.TargetPath = location.ProgramDir + TargetRelativePath();
    return location;
}

bool ProbeInstalled(const std::string& targetPath) {
    std::FILE* file = OpenTarget(targetPath, "rb");
    if (file == nullptr) {
        return false;
    }
    const PatchEntry& probe = NewData[kProbeRow];
    int byte = EOF;
    if (std::fseek(file, probe.Offset, SEEK_SET) == 0) {
        byte = std::fgetc(file);
    }
    std::fclose(file);
    return byte == probe.Value;
}

WriteResult WriteTable(const std::string& targetPath, const PatchTable& table) {
    std::FILE* file = OpenTarget(targetPath, "rb+");
    if (file == nullptr) {
        return WriteResult::CouldNotOpen;
    }
    // Offsets ascend, so a file with a byte at the last one holds them all;
    // seeking past the end of a shorter file would lengthen it.
    const long length = LengthOf(file);
    if (length <= table.back().Offset) {
        std::fclose(file);
        return length < 0 ? WriteResult::WriteFailed : WriteResult::TooShort;
    }
    if (!WriteBody(file, table) || !WriteRow(file, table[kProbeRow])) {
        std::fclose(file);
        return WriteResult::WriteFailed;
    }
    return std::fclose(file) == 0 ? WriteResult::Written : WriteResult::WriteFailed;
}
