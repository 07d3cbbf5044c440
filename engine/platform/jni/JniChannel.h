// The JNI backend of the Java channel: calls into the app's Java part of a real Java VM.
//
// The library's JNI_OnLoad hands over the VM and names the classes to look up at once: there
// the lookup sees the app's class loader, while FindClass on a thread the VM did not start sees
// only the system class loader. Classes named later are loaded through the class loader of the
// first class found at load time. Any thread may call; one the VM does not know is attached on
// its first call and detached when it ends.
#pragma once

#include <jni.h>

#include <string>
#include <string_view>

namespace engine {

class JniChannel {
public:
    // Remembers `vm` and installs this backend as the JavaChannel implementation.
    static void install(JavaVM* vm);
    // Releases every class kept and detaches the JavaChannel; calls then log and fail.
    static void uninstall();
    static JavaVM* vm();

    // Looks up `className` ("com/example/Name") with FindClass on the calling thread and keeps
    // it for later calls. Answers false, after one log line, when the class is missing.
    static bool preloadClass(JNIEnv* env, const std::string& className);

    // Calls the static method `methodName` of type `signature` of `className` with `argument`.
    // The signature must take exactly one String; the method's result, of any type, is
    // dropped. Answers false, after one log line, when there is no VM, the class or method is
    // missing, or the signature takes other parameters; a Java exception is logged on one line
    // and cleared (the call was made, so it answers true). Leaves no local reference behind.
    static bool callStaticStringMethod(const std::string& className, const std::string& methodName,
                                       const std::string& signature, const std::string& argument);

    // The calling thread's JNI environment, attaching the thread as a daemon if needed; null
    // when there is no VM or it refuses the thread.
    static JNIEnv* currentEnv();

    // A new local Java string with the text of `utf8` (malformed bytes become U+FFFD); null,
    // with the VM's OutOfMemoryError pending, when it cannot be made.
    static jstring newString(JNIEnv* env, std::string_view utf8);
    // The text of `text` as UTF-8; empty for null.
    static std::string toUtf8(JNIEnv* env, jstring text);

    // Clears a pending Java exception and answers its toString(); empty when none was pending.
    static std::string takeException(JNIEnv* env);
};

}  // namespace engine
