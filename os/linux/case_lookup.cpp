// Finding the terrain file whatever the case of its folder and file names:
// the host names them as a system that ignores case would, and an
// installation copied to Linux keeps whatever case its copy gave them.
#include "os.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace os {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool Exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// The entry of folder (ending in '/', or empty) named `name`: the exact name
// if present, else the first case-insensitive match in byte order, else
// nothing.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
    if (Exists(folder + name)) {
        return name;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        opendir(folder.empty() ? "." : folder.c_str()), closedir);
    std::vector<std::string> matches;
    while (listing != nullptr) {
        const dirent* entry = readdir(listing.get());
        if (entry == nullptr) {
            break;
        }
        if (EqualIgnoringAsciiCase(entry->d_name, name)) {
            matches.emplace_back(entry->d_name);
        }
    }
    return matches.empty() ? std::string() : *std::ranges::min_element(matches);
}

} // namespace

std::string ExistingCaseOf(const std::string& folder, const std::string& name) {
    if (Exists(folder + name)) {
        return name;
    }
    // Each component in turn, in the folder the ones before it were found in.
    std::string resolved;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string match =
            MatchInFolder(folder + resolved, name.substr(start, slash - start));
        if (match.empty()) {
            return name;
        }
        resolved += match;
        if (slash < name.size()) {
            resolved += '/';
        }
        start = slash + 1;
    }
    return resolved;
}

// Names differ in case on the disk only where the file system tells case
// apart, so the name that was found is the disk's own.
std::string CaseOnDiskOf(const std::string& folder, const std::string& name) {
    return ExistingCaseOf(folder, name);
}

} // namespace os
