// The native entry the Java part calls with a reply. On the desktop it takes the JSON text
// directly; the device build wraps it for JNI.
#pragma once

#include <string>

// Hands one reply's JSON text to the bridge: at once on the main thread, else in the next frame.
void receiveJavaReply(const std::string& jsonText);

// The desktop entry. It has C++ linkage so that the JNI build's exported entry of the same name,
// which takes (JNIEnv*, jclass, jstring), links beside it.
void Java_com_pellacorn_Tamberlune_AndroidNDKHelper_CPPNativeCallHandler(const char* jsonText);
