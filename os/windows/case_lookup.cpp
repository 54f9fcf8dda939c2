// Finding the terrain file whatever the case of its names: Windows' file
// systems ignore case themselves, so the name is taken as it is, and only
// asked for the case it has on the disk to name it to the user.
#include "os.h"

#include "file_names.h"

#include <windows.h>

namespace os {

std::string ExistingCaseOf(const std::string& /*folder*/, const std::string& name) { return name; }

// Each component as the folder lists it. A wildcard would list another
// name, so a name that holds one stays as it is.
std::string CaseOnDiskOf(const std::string& folder, const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos) {
        return name;
    }
    std::string onDisk;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("\\/", start), name.size());
        const std::optional<std::wstring> fullName =
            ExtendedFileName(folder + onDisk + name.substr(start, end - start));
        WIN32_FIND_DATAW found{};
        const HANDLE search =
            fullName ? FindFirstFileW(fullName->c_str(), &found) : INVALID_HANDLE_VALUE;
        if (search == INVALID_HANDLE_VALUE) {
            return name;
        }
        FindClose(search);
        const std::optional<std::string> component = Utf8FileName(found.cFileName);
        if (!component) {
            return name;
        }
        onDisk += *component;
        if (end < name.size()) {
            onDisk += name[end];
        }
        start = end + 1;
    }
    return onDisk;
}

} // namespace os
