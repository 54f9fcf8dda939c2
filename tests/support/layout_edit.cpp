/*
 * Swaps the first match in a copy of the layout, so the caller's own string stays unchanged.
 */
#include "layout_edit.h"

#include <gtest/gtest.h>

std::string Replace(std::string layout, const std::string& from, const std::string& to) {
    const auto at = layout.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "the layout holds no " << from;
        return layout;
    }
    return layout.replace(at, from.size(), to);
}
