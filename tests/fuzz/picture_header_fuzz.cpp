// Fuzz entry point for the picture header check that guards every decode. Any bytes must be
// judged without a read past them, and a picture that passes must be a PNG whose declared size
// is within the limit, as read independently here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/io/PictureHeader.h"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::PictureCheck check = engine::checkPngHeader(data, size);
    require(check.ok == check.problem.empty());
    if (!check.ok)
        return 0;
    require(size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0);
    require(std::memcmp(data + 12, "IHDR", 4) == 0);
    std::uint32_t width = bigEndian(data + 16), height = bigEndian(data + 20);
    require(width >= 1 && height >= 1);
    require(width <= engine::kMaxPictureSide && height <= engine::kMaxPictureSide);
    require(check.width == static_cast<int>(width) && check.height == static_cast<int>(height));
    return 0;
}
