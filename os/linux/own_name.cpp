// The program's own file name. It comes from the kernel's link to the
// running executable; when that cannot be read (no /proc, or a folder too
// long for the link to be read back), there is no name rather than a guess,
// so that no other installation's file is touched.
#include "os.h"

#include <unistd.h>

namespace os {

std::string ExecutableFileName() {
    std::string name(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", name.data(), name.size());
        if (length <= 0) {
            return std::string();
        }
        if (static_cast<std::size_t>(length) < name.size()) {
            name.resize(static_cast<std::size_t>(length));
            return name;
        }
        name.resize(name.size() * 2);
    }
}

} // namespace os
