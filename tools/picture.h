// A picture as the icon tools hold it: its size and its pixels.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // 0xRRGGBB row by row from the top; kTransparent for None
};

inline constexpr std::uint32_t kTransparent = 0xFF000000;

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
