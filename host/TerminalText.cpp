// Cutting outside text down to terminal lines.
#include "host/TerminalText.h"

#include <cstdio>

namespace host {

// Shortens first and replaces control bytes after, so the limit counts input bytes and the three
// dots come on top of it; printErrorLines sends its prefix and each line through here.
std::string terminalText(std::string_view text, std::size_t maxBytes) {
    bool cut = text.size() > maxBytes;
    if (cut) {
        // With a limit of 4, "abcé" is 5 bytes and text[4] is the second byte of é, so end drops
        // to 3 and the result is "abc...".
        std::size_t end = maxBytes;
        // Back up over the continuation bytes of a character the cut would split.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text = text.substr(0, end);
    }
    std::string out(text);
    for (char& c : out) {
        auto byte = static_cast<unsigned char>(c);
        // Newline and tab are replaced too; bytes from 0x80 up stay, which keeps UTF-8 letters
        // whole.
        if (byte < 0x20 || byte == 0x7f)
            c = '?';
    }
    if (cut)
        out += "...";
    return out;
}

void printErrorLines(const std::string& prefix, const std::vector<std::string>& lines,
                     std::size_t maxLines) {
    std::string shownPrefix = terminalText(prefix);
    for (std::size_t i = 0; i < lines.size() && i < maxLines; ++i)
        std::fprintf(stderr, "%s: %s\n", shownPrefix.c_str(), terminalText(lines[i]).c_str());
    if (lines.size() > maxLines)
        std::fprintf(stderr, "%s: ... and %zu more\n", shownPrefix.c_str(),
                     lines.size() - maxLines);
}

}  // namespace host
