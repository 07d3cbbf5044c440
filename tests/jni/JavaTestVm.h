// The Java VM the JNI tests run in, and small helpers for calling the test's Java classes.
//
// One VM serves the whole test binary (a process can create only one). The game library is
// linked into the binary, so the VM finds it as a built-in library when NativeGame loads it.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace jnitest {

// The VM, made on first use with the app's classes and the test's classes on its class path;
// the calling thread (the test's main thread) is its first thread.
JavaVM* vm();
// The main thread's environment.
JNIEnv* env();

// A class of the class path, looked up once and kept.
jclass javaClass(const char* name);

inline constexpr const char* kHelperClass = "com/pellacorn/Tamberlune/AndroidNDKHelper";
inline constexpr const char* kGameClass = "com/pellacorn/Tamberlune/NativeGame";
inline constexpr const char* kPeerClass = "com/pellacorn/Tamberlune/BridgeTestPeer";

// Calls a static method of `name`, failing the test on a Java exception.
void callVoid(const char* className, const char* method, const char* signature, ...);
bool callBoolean(const char* className, const char* method, const char* signature, ...);
int callInt(const char* className, const char* method, const char* signature, ...);
std::string callString(const char* className, const char* method, const char* signature, ...);

// Starts the game headless once for the whole binary (NativeGame.start), with the built assets
// and a fresh data folder; answers that folder.
const std::string& startGameOnce();
// NativeGame.advance(seconds): due replies of the Java side, then the frames.
void advance(double seconds);
// AndroidNDKHelper.takeMessages().
std::vector<std::string> takeJavaMessages();
// AndroidNDKHelper.sendReply(json), on the calling thread.
void sendReply(const std::string& json);

}  // namespace jnitest
