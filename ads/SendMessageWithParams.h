// The sending half of the message bridge: a message name and optional parameters, as one compact
// JSON text, handed to the Java part's static "RecieveCppMessage".
#pragma once

#include <string>

#include "engine/base/Value.h"

// The Java class and method that receive the game's messages.
inline constexpr const char* kJavaHelperClass = "com/pellacorn/Tamberlune/AndroidNDKHelper";
inline constexpr const char* kJavaReceiveMethod = "RecieveCppMessage";
inline constexpr const char* kJavaReceiveSignature = "(Ljava/lang/String;)V";

// Sends `name` with `params` (a dictionary, or null for none). Nothing is sent for an empty
// name, or one that is not UTF-8.
void SendMessageWithParams(const std::string& name, const engine::Value* params);

// The JSON text SendMessageWithParams would send (empty for an empty or non-UTF-8 name).
std::string MessageJson(const std::string& name, const engine::Value* params);

// The "calling_method_name" of a message's JSON text (empty when it has none or is not JSON).
std::string MessageName(const std::string& json);
