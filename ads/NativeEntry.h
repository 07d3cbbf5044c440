// The native entry the Java part calls with a reply. On the desktop it takes the JSON text
// directly; the device build wraps it for JNI.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Hands one reply's JSON text to the bridge: at once on the main thread, else in the next frame.
void receiveJavaReply(const std::string& jsonText);

// Observers see each reply's text as the bridge handles it, on the main thread (the trace
// records them). Returns a handle.
std::size_t addJavaReplyObserver(std::function<void(const std::string& jsonText)> observer);
void removeJavaReplyObserver(std::size_t handle);

// The desktop entry. It has C++ linkage so that the JNI build's exported entry of the same name,
// which takes (JNIEnv*, jclass, jstring), links beside it.
void Java_com_pellacorn_Tamberlune_AndroidNDKHelper_CPPNativeCallHandler(const char* jsonText);
