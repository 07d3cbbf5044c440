// Receiving a reply from the Java part: parse it and hand it to the bridge.
#include "ads/NativeEntry.h"

#include <jansson.h>

#include <cstdio>
#include <string>

#include "ads/NDKHelper.h"
#include "engine/base/ObserverList.h"
#include "engine/core/Director.h"

namespace {

engine::ObserverList<const std::string&>& replyObservers() {
    static engine::ObserverList<const std::string&> observers;
    return observers;
}

void receive(const std::string& text) {
    replyObservers().notify(text);
    json_error_t error;
    json_t* root = json_loads(text.c_str(), 0, &error);
    if (!root) {
        std::fprintf(stderr, "error: on line %d: %s\n", error.line, error.text);
        return;
    }
    NDKHelper::HandleMessage(json_object_get(root, "calling_method_name"),
                             json_object_get(root, "calling_method_params"));
    json_decref(root);
}

}  // namespace

void receiveJavaReply(const std::string& text) {
    // The handler list, the store and the actions belong to the main thread; a reply from
    // another thread waits for the next frame instead of touching them unlocked.
    engine::Director& director = engine::Director::instance();
    if (director.isMainThread()) {
        receive(text);
    } else {
        director.post([text] { receive(text); });
    }
}

std::size_t addJavaReplyObserver(std::function<void(const std::string& jsonText)> observer) {
    return replyObservers().add(std::move(observer));
}

void removeJavaReplyObserver(std::size_t handle) {
    replyObservers().remove(handle);
}

void Java_com_pellacorn_Tamberlune_AndroidNDKHelper_CPPNativeCallHandler(const char* jsonText) {
    receiveJavaReply(jsonText ? jsonText : "");
}
