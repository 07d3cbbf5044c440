// Opening web pages with the desktop's own opener.
#pragma once

#include <string>

namespace host {

// Hands an http(s) address to "xdg-open" as one argument (no shell, so the address cannot run
// anything); other addresses, store links among them, are left alone. Answers whether it was
// handed over.
bool openOnDesktop(const std::string& url);

}  // namespace host
