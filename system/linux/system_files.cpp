#include "system_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace os {

namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The entry of folder named `name`: the exact name if present, else the first
// case-insensitive match in byte order, else nothing.
std::string MatchInFolder(const fs::path& folder, const std::string& name) {
    std::error_code error;
    if (fs::exists(folder / name, error)) {
        return name;
    }
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
         !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (EqualIgnoringAsciiCase(entry, name)) {
            matches.push_back(std::move(entry));
        }
    }
    return matches.empty() ? std::string() : *std::ranges::min_element(matches);
}

} // namespace

std::string ExecutableFileName() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).string();
}

std::string_view PathDelimiters() { return "/"; }

char DirectorySeparator() { return '/'; }

std::string ExistingCaseOf(const std::string& path, int trailing) {
    std::error_code error;
    if (fs::exists(path, error)) {
        return path;
    }
    // Split off the last `trailing` components and look each one up in turn.
    std::vector<std::string> tail;
    fs::path folder(path);
    for (int i = 0; i < trailing && folder.has_filename(); ++i) {
        tail.push_back(folder.filename().string());
        folder = folder.parent_path();
    }
    std::string resolved = folder.string();
    for (auto name = tail.rbegin(); name != tail.rend(); ++name) {
        const std::string match = MatchInFolder(resolved, *name);
        if (match.empty()) {
            return path;
        }
        resolved = (fs::path(resolved) / match).string();
    }
    return resolved;
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

} // namespace os
