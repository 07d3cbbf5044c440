// Reading a play script named on the command line. Only a regular file of text, up to a size
// no script comes near, is read: a device such as /dev/zero would be read until memory runs out,
// and a binary file is no script.
#pragma once

#include <cstddef>
#include <string>

namespace host {

constexpr std::size_t kLargestScriptBytes = 8 * 1024 * 1024;

// Reads the file at `path` into `text`; answers empty, or why it was not read (a line for the
// terminal, naming the path).
std::string readScriptFile(const std::string& path, std::string& text,
                           std::size_t largest = kLargestScriptBytes);

}  // namespace host
