// Reading a play script file with its checks.
#include "host/ScriptFile.h"

#include <filesystem>
#include <fstream>

#include "host/TerminalText.h"

namespace host {

// The path's status is looked at before the file is opened, so a folder or a device is refused
// without being opened. A refusal for size or zero bytes leaves what was read in `text`; callers
// must go by the answer, not by `text`.
std::string readScriptFile(const std::string& path, std::string& text, std::size_t largest) {
    std::string shown = "the play script '" + terminalText(path) + "'";
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return "cannot read " + shown + ": there is no such file";
    if (!std::filesystem::is_regular_file(status))
        return "cannot read " + shown + ": it is not a file";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot read " + shown;
    // One byte past the limit tells a file that grew since it was looked at, too.
    text.assign(largest + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read with the fail bit but not the bad bit, so
    // gcount() gives its true length and only bad() counts as an error.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return "cannot read " + shown;
    // A file of exactly `largest` bytes passes. The default limit is shown as "8 MiB", a limit of
    // 1000 as "1000 bytes".
    if (text.size() > largest)
        return shown + " is larger than " +
               (largest % (1024 * 1024) == 0 ? std::to_string(largest / (1024 * 1024)) + " MiB"
                                             : std::to_string(largest) + " bytes") +
               "; no script is that long";
    if (text.find('\0') != std::string::npos)
        return shown + " is not text (it holds zero bytes)";
    return {};
}

}  // namespace host
