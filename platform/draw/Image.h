// An RGBA8 image in memory: what the renderer draws into and PNG files hold.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

// An RGBA8 image, rows top to bottom.
struct Image32 {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAABBGGRR in memory order R, G, B, A
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

}  // namespace eng
