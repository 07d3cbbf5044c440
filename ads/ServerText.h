// Asking the promotion server for one of its two texts on behalf of a screen: the exit dialog
// and the cross-promotion panel fetch the exit list and the rules text again, with the reply
// going to the screen rather than to the promotion downloader.
#pragma once

#include <functional>

namespace engine {
struct WebResponse;
}

// Gets the response, or null when no response came.
using ServerTextReply = std::function<void(const engine::WebResponse* response)>;

// Sends a GET for `path` on the promotion server, tag "Get Response", with the promotion's
// connect time-out (4 s) and total limit (20 s);
// `reply` runs at a later frame. Without a server address it runs at once with null, as
// without network. The caller's reply must hold its screen weakly.
void requestServerText(const char* path, ServerTextReply reply);

// Whether a whole reply with status 200 came.
bool isGoodServerReply(const engine::WebResponse* response);
