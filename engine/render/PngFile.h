// Writing RGBA pixels as a PNG file, cheaply: screenshots and photos are taken while the game
// runs, so they are compressed fast (zlib level 1, rows unfiltered) rather than small, and
// opaque pictures (every game frame) are written without their alpha channel.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Writes `width` x `height` RGBA rows (top row first, `pitch` bytes apart) to `path`. False,
// with the reason in `error`, when the file cannot be made or written; a partly written file is
// left for the caller to remove.
bool encodePngFile(const std::string& path, const std::uint8_t* rgba, int width, int height,
                   int pitch, std::string& error);

}  // namespace engine
