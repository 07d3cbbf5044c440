// The screens' own requests to the promotion server.
#include "ads/ServerText.h"

#include <string>

#include "ads/Promotion.h"
#include "engine/net/WebClient.h"

namespace {

const char* const kRequestTag = "Get Response";

}  // namespace

void requestServerText(const char* path, ServerTextReply reply) {
    const std::string& server = Promotion::serverAddress();
    if (server.empty()) {
        reply(nullptr);
        return;
    }
    engine::WebClient& client = engine::WebClient::instance();
    // The client may be a fresh one (the splash drops the shared client as it leaves), whose
    // own limits would let a dripping server hold the screen's request for a minute.
    client.setConnectTimeout(Promotion::kConnectTimeoutSeconds);
    client.setTotalTimeout(Promotion::kTransferLimitSeconds);
    client.get(
        server + path, kRequestTag,
        [reply = std::move(reply)](const engine::WebResponse& response) { reply(&response); });
}

bool isGoodServerReply(const engine::WebResponse* response) {
    return response && response->succeeded && response->statusCode == 200;
}
