// Text from outside (paths, script lines, option values) made fit for one terminal line: a
// hostile file or a 100 KB path must not flood the terminal or send it control codes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// `text` with each control byte as '?' and, past `maxBytes`, cut (on a character boundary)
// with "..." after it.
std::string terminalText(std::string_view text, std::size_t maxBytes = 240);

// Prints "PREFIX: LINE" on standard error for at most `maxLines` of `lines`, each made fit as
// above, and then how many were left out.
void printErrorLines(const std::string& prefix, const std::vector<std::string>& lines,
                     std::size_t maxLines = 20);

}  // namespace host
