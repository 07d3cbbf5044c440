// Temporary files, renames and signature checks.
#include "tools/content-gen/FileOps.h"

#include <array>
#include <cstring>
#include <fstream>

namespace contentgen {

namespace {

// Supports writing outputs in two steps, first under a temporary name and then renamed into place,
// and tests files by their first bytes. firstBytes reports how many bytes it really read, 0 if the
// file cannot be opened. looksLikePng and looksLikeMp3 use that count to turn down short files
// instead of judging the zero padding.
std::array<unsigned char, 8> firstBytes(const std::filesystem::path& file, std::size_t& count) {
    std::array<unsigned char, 8> bytes{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    count = static_cast<std::size_t>(in.gcount());
    return bytes;
}

}  // namespace

std::filesystem::path temporaryPathFor(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    // Appending to the name keeps the file in the target's folder, so the rename need not cross
    // file systems.
    temp += ".content-gen-tmp";
    return temp;
}

bool replaceFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                 std::string& error) {
    std::error_code code;
    std::filesystem::rename(temp, target, code);
    if (code) {
        // Built first, because remove overwrites code.
        error = "cannot move " + temp.string() + " to " + target.string() + ": " + code.message();
        std::filesystem::remove(temp, code);
        return false;
    }
    return true;
}

bool looksLikePng(const std::filesystem::path& file) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::size_t count = 0;
    auto bytes = firstBytes(file, count);
    return count == 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool looksLikeMp3(const std::filesystem::path& file) {
    std::size_t count = 0;
    auto bytes = firstBytes(file, count);
    if (count >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3')
        return true;
    // A frame header starts with eleven set bits: 0xfb & 0xe0 = 0xe0 passes, while 0x5b & 0xe0 =
    // 0x40 fails.
    return count >= 2 && bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0;
}

}  // namespace contentgen
