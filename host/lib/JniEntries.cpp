// The library's JNI entries: the VM handing itself over when the library loads, the bridge's
// native entry, and the natives of the Java class NativeGame that start and step the game.
#include <jni.h>

#include <string>

#include "ads/NativeEntry.h"
#include "ads/SendMessageWithParams.h"
#include "engine/platform/jni/JniChannel.h"
#include "host/lib/TamberluneC.h"

extern "C" {

// Connects the Java side to the C interface and the message bridge: each entry converts its
// arguments, forwards the call and converts the answer back. The VM has to be installed at load
// time, before the entries that use JniChannel are called. The exported names spell out the Java
// package, class and method, so renaming either side alone breaks the link. Calls that drive the
// game belong on the thread that called nativeStart.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    // Failing here makes the VM refuse the library, and nothing has been installed yet that would
    // need undoing.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
        return JNI_ERR;
    engine::JniChannel::install(vm);
    // Here, on the thread that loads the library, FindClass sees the app's classes.
    engine::JniChannel::preloadClass(env, kJavaHelperClass);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    engine::JniChannel::uninstall();
}

JNIEXPORT void JNICALL Java_com_pellacorn_Tamberlune_AndroidNDKHelper_CPPNativeCallHandler(
    JNIEnv* env, jclass, jstring json) {
    receiveJavaReply(engine::JniChannel::toUtf8(env, json));
}

JNIEXPORT jboolean JNICALL Java_com_pellacorn_Tamberlune_NativeGame_nativeStart(JNIEnv* env, jclass,
                                                                                jstring assetsDir,
                                                                                jstring dataDir,
                                                                                jboolean headless) {
    std::string assets = engine::JniChannel::toUtf8(env, assetsDir);
    std::string data = engine::JniChannel::toUtf8(env, dataDir);
    // Null is judged by the Java string itself, so a missing folder arrives as null and is refused
    // by tamberlune_start instead of passing as an empty path.
    int started = tamberlune_start(assetsDir ? assets.c_str() : nullptr,
                                   dataDir ? data.c_str() : nullptr, headless);
    return started ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_pellacorn_Tamberlune_NativeGame_step(JNIEnv*, jclass,
                                                                     jdouble seconds) {
    tamberlune_step(seconds);
}

JNIEXPORT jdouble JNICALL Java_com_pellacorn_Tamberlune_NativeGame_frameInterval(JNIEnv*, jclass) {
    return tamberlune_frame_interval();
}

JNIEXPORT void JNICALL Java_com_pellacorn_Tamberlune_NativeGame_pause(JNIEnv*, jclass) {
    tamberlune_pause();
}

JNIEXPORT void JNICALL Java_com_pellacorn_Tamberlune_NativeGame_resume(JNIEnv*, jclass) {
    tamberlune_resume();
}

JNIEXPORT jboolean JNICALL Java_com_pellacorn_Tamberlune_NativeGame_isPaused(JNIEnv*, jclass) {
    return tamberlune_is_paused() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_pellacorn_Tamberlune_NativeGame_stop(JNIEnv*, jclass) {
    tamberlune_stop();
}

JNIEXPORT jstring JNICALL Java_com_pellacorn_Tamberlune_NativeGame_runningScene(JNIEnv* env,
                                                                                jclass) {
    // The Java string gets its own characters, so it stays good after the next call replaces the C
    // text.
    return engine::JniChannel::newString(env, tamberlune_running_scene());
}

}  // extern "C"
