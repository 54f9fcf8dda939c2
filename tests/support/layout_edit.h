// Test layouts changed in one place, for tests of what a layout with one
// fault, or one other value, does.
#pragma once

#include <string>

// The layout with its first `from` replaced by `to`. A layout without `from`
// fails the running test and comes back as it was: the edit the test meant
// to make was not made.
std::string Replace(std::string layout, const std::string& from, const std::string& to);
