// What a picture file says about itself before anything is decoded.
//
// Decoding allocates width x height x 4 bytes up front, whatever the file's own size, so a few
// bytes declaring a huge picture would be enough to exhaust memory. Pictures are therefore
// decoded only as PNG, and only after their header has been read and found within bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// The largest width and height a picture may have (the largest texture side renderers agree on).
inline constexpr int kMaxPictureSide = 4096;

struct PictureCheck {
    bool ok = false;
    int width = 0, height = 0;  // as the header declares them, when it could be read
    std::string problem;        // why the picture is refused; empty when ok
};

// Checks the first bytes of a picture: a PNG signature followed by its IHDR chunk, whose width
// and height lie in 1..maxSide. Reads nothing beyond `size`.
PictureCheck checkPngHeader(const std::uint8_t* data, std::size_t size,
                            int maxSide = kMaxPictureSide);
// The same for the file at `path` (reads only its first bytes).
PictureCheck checkPngFile(const std::string& path, int maxSide = kMaxPictureSide);

}  // namespace engine
