// Building and sending the game's messages to the Java part.
#include "ads/SendMessageWithParams.h"

#include <jansson.h>

#include <cstdlib>

#include "ads/NDKHelper.h"
#include "engine/base/Log.h"
#include "engine/platform/JavaChannel.h"

std::string MessageJson(const std::string& name, const engine::Value* params) {
    if (name.empty())
        return {};
    json_t* jsonName = json_string(name.c_str());
    if (!jsonName) {
        // Not UTF-8: a message without its name would reach the Java part as nonsense.
        engine::logLine("SendMessageWithParams: the message name is not UTF-8; nothing sent");
        return {};
    }
    json_t* message = json_object();
    // The _new setters take over the reference they are given, so releasing `message` below frees
    // the name and the parameters too; neither may be released separately.
    json_object_set_new(message, "calling_method_name", jsonName);
    if (params) {
        if (json_t* converted = NDKHelper::GetJsonFromObject(*params)) {
            json_object_set_new(message, "calling_method_params", converted);
        }
    }
    // Preserved order puts the name ahead of the parameters, and non-ASCII characters are written
    // as escapes, so the text handed on is pure ASCII.
    char* text = json_dumps(message, JSON_COMPACT | JSON_ENSURE_ASCII | JSON_PRESERVE_ORDER);
    std::string result = text ? text : "";
    std::free(text);
    json_decref(message);
    return result;
}

void SendMessageWithParams(const std::string& name, const engine::Value* params) {
    std::string text = MessageJson(name, params);
    if (text.empty())
        return;
    engine::JavaChannel::instance().callStaticStringMethod(kJavaHelperClass, kJavaReceiveMethod,
                                                           kJavaReceiveSignature, text);
}

std::string MessageName(const std::string& json) {
    json_error_t error;
    // Without flags the root must be an object or an array. An array has no member to find below,
    // so it gives an empty name, as a name that is not a string does.
    json_t* root = json_loads(json.c_str(), 0, &error);
    if (!root)
        return {};
    json_t* name = json_object_get(root, "calling_method_name");
    // `name` is borrowed from `root`, so its characters are copied before root is released.
    std::string result = json_is_string(name) ? json_string_value(name) : "";
    json_decref(root);
    return result;
}
