// The picture header check: which first bytes pass, which are refused and why, without reading
// past the bytes given.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/PictureHeader.h"

using namespace engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the value most significant byte first, the order PNG uses for its integers: 4096
// (0x1000) goes in as 00 00 10 00.
void putBigEndian(Bytes& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A PNG signature and an IHDR chunk (length, type, width, height, five more fields, CRC).
Bytes pngHeader(std::uint32_t width, std::uint32_t height, std::uint32_t length = 13,
                const char* type = "IHDR") {
    Bytes bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putBigEndian(bytes, length);
    // Copies four characters and no terminating null, so `type` must point to at least four.
    bytes.insert(bytes.end(), type, type + 4);
    putBigEndian(bytes, width);
    putBigEndian(bytes, height);
    // Bit depth 8, colour type 6 (RGBA), three zero method bytes, then a CRC left as zeros instead
    // of computed. The whole header is 8 + 4 + 4 + 4 + 4 + 9 = 33 bytes.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// `width` and `height` are what the check should report, even for a picture it refuses. When both
// are 0 they are not compared.
struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
    int width, height;
};

TEST(PictureHeader, PassesOnlyPngsWithinTheSideLimit) {
    // Twenty of the 33 bytes keep the signature, length, type and width but lose the height.
    Bytes cut = pngHeader(10, 10);
    cut.resize(20);
    const Case cases[] = {
        {"small PNG", pngHeader(96, 64), true, 96, 64},
        {"at the limit", pngHeader(4096, 4096), true, 4096, 4096},
        {"one too wide", pngHeader(4097, 1), false, 4097, 1},
        {"one too high", pngHeader(1, 4097), false, 1, 4097},
        {"huge", pngHeader(27000, 27000), false, 27000, 27000},
        {"no pixels", pngHeader(0, 10), false, 0, 10},
        {"beyond int", pngHeader(0xffffffffu, 0x80000000u), false, 0x7fffffff, 0x7fffffff},
        {"IHDR not first", pngHeader(10, 10, 13, "tEXt"), false, 0, 0},
        {"IHDR of the wrong length", pngHeader(10, 10, 14), false, 0, 0},
        {"cut inside IHDR", cut, false, 0, 0},
        {"a GIF", text("GIF89a\x3c\x73\x76\x67\x00\x00\x00"), false, 0, 0},
        {"an HTML page", text("<!DOCTYPE html><html><body>sign in</body></html>"), false, 0, 0},
        {"empty", Bytes{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of exactly the given size, so a read past it shows under the sanitizers.
        std::vector<std::uint8_t> exact(c.bytes);
        PictureCheck check = checkPngHeader(exact.data(), exact.size());
        EXPECT_EQ(check.ok, c.ok);
        // The problem text has to be empty for a pass and filled for a refusal.
        EXPECT_EQ(check.problem.empty(), c.ok) << check.problem;
        if (c.width || c.height) {
            EXPECT_EQ(check.width, c.width);
            EXPECT_EQ(check.height, c.height);
        }
    }
    // No bytes at all and a file that cannot be opened are refusals too.
    EXPECT_FALSE(checkPngHeader(nullptr, 0).ok);
    EXPECT_FALSE(checkPngFile("/nonexistent/picture.png").ok);
    // The third argument raises the side limit, so 8000 passes here although 4097 fails above. The
    // temporary vector lives until the call has returned.
    EXPECT_TRUE(checkPngHeader(pngHeader(8000, 8000).data(), 33, 8000).ok);
}

}  // namespace
