// The game library linked into the test binary: the VM takes it for a built-in library when
// NativeGame calls System.loadLibrary("tamberlune"), finds the natives in the program, and
// calls this in place of the library's JNI_OnLoad.
#include <jni.h>

#include <algorithm>

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_tamberlune(JavaVM* vm, void* reserved) {
    jint version = JNI_OnLoad(vm, reserved);
    // A built-in library must ask for at least JNI 1.8.
    return version < 0 ? version : std::max(version, JNI_VERSION_1_8);
}
