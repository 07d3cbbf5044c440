// Reading a PNG's signature and IHDR chunk by hand, without the picture library.
#include "engine/io/PictureHeader.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// Decides from the first 24 bytes whether a PNG may be decoded, without allocating anything for
// its pixels. checkPngFile reads those bytes and passes them on with the count it got;
// checkPngHeader tests the signature, the first chunk and then the sides, and stops at the first
// failure. Chunk checksums are not examined, so ok speaks only for the declared form and size.
constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kIhdrLength = 13;
// Signature, chunk length, chunk type, then width and height.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8;

// Each byte is widened to 32 unsigned bits before its shift, since a plain byte would become a
// signed int and could overflow at 24. The bytes 00 00 01 00 give 256.
std::uint32_t bigEndian(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

PictureCheck refused(std::string problem) {
    PictureCheck check;
    check.problem = std::move(problem);
    return check;
}

}  // namespace

PictureCheck checkPngHeader(const std::uint8_t* data, std::size_t size, int maxSide) {
    if (!data || size < kSignature.size() ||
        std::memcmp(data, kSignature.data(), kSignature.size()) != 0)
        return refused("not a PNG file");
    // Guards the reads below, which reach up to byte 23.
    if (size < kHeaderBytes)
        return refused("PNG header cut short");
    if (bigEndian(data + 8) != kIhdrLength || std::memcmp(data + 12, "IHDR", 4) != 0)
        return refused("PNG does not begin with its IHDR chunk");
    std::uint32_t width = bigEndian(data + 16);
    std::uint32_t height = bigEndian(data + 20);
    PictureCheck check;
    // Kept in range for the int fields; the values above maxSide are refused below anyway.
    check.width = static_cast<int>(width > 0x7fffffffu ? 0x7fffffffu : width);
    check.height = static_cast<int>(height > 0x7fffffffu ? 0x7fffffffu : height);
    // A maxSide of zero or less becomes a limit of 0 that refuses every picture; converted
    // directly, -1 would turn into 4294967295 and let any size pass.
    const auto limit = static_cast<std::uint32_t>(maxSide > 0 ? maxSide : 0);
    if (width == 0 || height == 0 || width > limit || height > limit) {
        check.problem = "PNG of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels; at most " + std::to_string(limit) + " x " +
                        std::to_string(limit) + " are decoded";
        return check;
    }
    check.ok = true;
    return check;
}

PictureCheck checkPngFile(const std::string& path, int maxSide) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return refused("cannot be read");
    std::array<std::uint8_t, kHeaderBytes> bytes{};
    // A short read needs no case of its own: ten bytes of a PNG give got = 10, which is refused as
    // cut short.
    std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return checkPngHeader(bytes.data(), got, maxSide);
}

}  // namespace engine
