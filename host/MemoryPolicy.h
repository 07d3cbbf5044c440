// How the game's process asks the C library to manage its memory.
#pragma once

namespace host {

// Buffers of picture size (decoded pictures, their software copies, captured frames) come and
// go with every scene. Left to itself the C library soon serves them from its heap, where the
// holes they leave keep the process large long after they are freed; mapped on their own, they
// go back to the system when freed. Call once at start, before the first picture is decoded.
void returnLargeBuffersToSystem();

}  // namespace host
