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

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder.back() == '/' ? folder + name : folder + '/' + name;
}

// The entry of folder named `name`: the exact name if present, else the first
// case-insensitive match in byte order, else nothing.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
    if (Exists(Join(folder, name))) {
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

std::string ExistingCaseOf(const std::string& path, int trailing) {
    if (Exists(path)) {
        return path;
    }
    // Split off the last `trailing` components and look each one up in turn.
    std::string folder = path;
    std::vector<std::string> tail;
    for (int i = 0; i < trailing; ++i) {
        const auto slash = folder.rfind('/');
        const std::string name = folder.substr(slash == std::string::npos ? 0 : slash + 1);
        if (name.empty()) {
            break;
        }
        tail.push_back(name);
        // The root keeps its slash; a relative name leaves nothing.
        folder =
            slash == std::string::npos ? std::string() : folder.substr(0, slash == 0 ? 1 : slash);
    }
    std::string resolved = folder;
    for (auto name = tail.rbegin(); name != tail.rend(); ++name) {
        const std::string match = MatchInFolder(resolved, *name);
        if (match.empty()) {
            return path;
        }
        resolved = Join(resolved, match);
    }
    return resolved;
}

} // namespace os
