// A name no single ANSI code page can spell, for paths and texts that must
// reach Windows whole: Polish letters beside a Chinese one, "Łódź 表", in UTF-8.
#pragma once

#include <string>

inline const std::string kNonAnsiName = "\xC5\x81\xC3\xB3"
                                        "d\xC5\xBA \xE8\xA1\xA8";
