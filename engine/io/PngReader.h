// Reading a PNG file whole: every row to the end chunk, and into a bounded size.
//
// A header that reads well says nothing of the body after it: compressed data that is corrupt,
// cut short or declares impossible chunk lengths is found only by reading every row. The reader
// goes row by row, so checking a picture costs one row of memory, and decoding one into a
// smaller size costs that size (plus one row), never the picture's full size.
#pragma once

#include <string>

struct SDL_Surface;

namespace engine {

// What part of a picture is kept, and how large. A zero limit leaves that side as it is.
struct PictureFit {
    // Only the top-left `keepWidth` x `keepHeight` pixels are kept (a sheet whose tiles are cut
    // from that corner).
    int keepWidth = 0, keepHeight = 0;
    // Then each side is reduced on its own, by averaging, to at most this many pixels (a
    // picture shown stretched over an area of that size).
    int maxWidth = 0, maxHeight = 0;

    bool operator==(const PictureFit&) const = default;
    // Whether it changes nothing whatever the picture.
    bool isWhole() const { return !keepWidth && !keepHeight && !maxWidth && !maxHeight; }
};

// Reads the PNG at `path` to its end chunk: the header within bounds (PictureHeader.h), every
// row decompressed, every critical chunk's checksum right. Empty when the picture is whole,
// otherwise why not.
std::string checkWholePng(const std::string& path);

// Decodes the PNG at `path` to RGBA32 pixels as `fit` says. Null (with `problem` set) when the
// file is refused by its header or does not decode to its end.
SDL_Surface* decodePng(const std::string& path, const PictureFit& fit, std::string& problem);

}  // namespace engine
