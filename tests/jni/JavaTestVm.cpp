// Creating the tests' Java VM and calling into the test's Java classes.
#include "tests/jni/JavaTestVm.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <unistd.h>

#include "engine/platform/jni/JniChannel.h"

namespace jnitest {

namespace {

// The helpers turn a plain C++ call into a static Java call: javaClass finds the class,
// staticMethod the method, env() supplies the calling thread's JNIEnv, and failOnException turns a
// thrown Java exception into a test failure. Everything leads to vm(), which creates the VM on
// first use, so whichever helper runs first starts it. The VM, the class map and the game's data
// folder are function-local statics that last for the whole process. A failed lookup or a Java
// exception is recorded as a non-fatal failure, so the test body runs on after it.
void failOnException(JNIEnv* e, const char* className, const char* method) {
    if (e->ExceptionCheck())
        ADD_FAILURE() << className << "." << method
                      << " threw: " << engine::JniChannel::takeException(e);
}

// GetStaticMethodID leaves a NoSuchMethodError pending when it answers null, so the exception is
// taken here and becomes part of the failure message. Callers only have to test the id and return.
jmethodID staticMethod(jclass cls, const char* method, const char* signature) {
    jmethodID id = env()->GetStaticMethodID(cls, method, signature);
    if (!id)
        ADD_FAILURE() << "no method " << method << signature << ": "
                      << engine::JniChannel::takeException(env());
    return id;
}

}  // namespace

JavaVM* vm() {
    static JavaVM* javaVm = [] {
        // JNI wants property and value in one string, so the path literal is glued on at compile
        // time. The string must stay alive until JNI_CreateJavaVM returns, because the options
        // only point into it.
        std::string classPath = "-Djava.class.path=" JNI_TEST_CLASS_PATH;
        // -Xcheck:jni reports misuse of JNI (a call with an exception pending, local references
        // piling up) on standard output, where the test run looks for it. -Xrs leaves the
        // process's quit signals to the test runner.
        JavaVMOption options[] = {
            {classPath.data(), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("-Xmx64m"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        // An option the VM does not know makes creation fail, and so ends in the abort below,
        // instead of being skipped silently.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* made = nullptr;
        JNIEnv* first = nullptr;
        if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&first), &args) != JNI_OK) {
            std::fprintf(stderr, "cannot create the Java VM\n");
            std::abort();
        }
        return made;
    }();
    return javaVm;
}

JNIEnv* env() {
    // Stays null when the calling thread is not attached to the VM, because GetEnv never attaches.
    // A thread started by a test must be attached before it uses any helper here.
    JNIEnv* e = nullptr;
    vm()->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_8);
    return e;
}

jclass javaClass(const char* name) {
    // Holds global references, since a local one is bound to its thread and native frame. They are
    // never deleted. The map has no lock, so threads must take turns.
    static std::map<std::string, jclass> kept;
    auto found = kept.find(name);
    if (found != kept.end())
        return found->second;
    jclass local = env()->FindClass(name);
    // A failure is not remembered: the next call with this name looks it up and reports again.
    if (!local) {
        ADD_FAILURE() << "no class " << name << ": " << engine::JniChannel::takeException(env());
        return nullptr;
    }
    auto global = static_cast<jclass>(env()->NewGlobalRef(local));
    env()->DeleteLocalRef(local);
    kept.emplace(name, global);
    return global;
}

void callVoid(const char* className, const char* method, const char* signature, ...) {
    jclass cls = javaClass(className);
    jmethodID id = cls ? staticMethod(cls, method, signature) : nullptr;
    if (!id)
        return;
    va_list args;
    // The arguments must match the JNI signature in type and number, as nothing checks them at
    // compile time. A jboolean travels through the ellipsis as an int and a float as a double,
    // which is what the V calls expect.
    va_start(args, signature);
    env()->CallStaticVoidMethodV(cls, id, args);
    va_end(args);
    failOnException(env(), className, method);
}

bool callBoolean(const char* className, const char* method, const char* signature, ...) {
    jclass cls = javaClass(className);
    jmethodID id = cls ? staticMethod(cls, method, signature) : nullptr;
    if (!id)
        return false;
    va_list args;
    va_start(args, signature);
    jboolean result = env()->CallStaticBooleanMethodV(cls, id, args);
    va_end(args);
    // If Java threw, the test has failed by now and the returned value means nothing.
    failOnException(env(), className, method);
    return result == JNI_TRUE;
}

int callInt(const char* className, const char* method, const char* signature, ...) {
    jclass cls = javaClass(className);
    jmethodID id = cls ? staticMethod(cls, method, signature) : nullptr;
    if (!id)
        return 0;
    va_list args;
    va_start(args, signature);
    jint result = env()->CallStaticIntMethodV(cls, id, args);
    va_end(args);
    failOnException(env(), className, method);
    return result;
}

std::string callString(const char* className, const char* method, const char* signature, ...) {
    jclass cls = javaClass(className);
    jmethodID id = cls ? staticMethod(cls, method, signature) : nullptr;
    if (!id)
        return {};
    va_list args;
    va_start(args, signature);
    auto result = static_cast<jstring>(env()->CallStaticObjectMethodV(cls, id, args));
    va_end(args);
    failOnException(env(), className, method);
    std::string text = engine::JniChannel::toUtf8(env(), result);
    // The main thread never returns into Java, which would free its local references, so each one
    // has to be deleted by hand.
    env()->DeleteLocalRef(result);
    return text;
}

const std::string& startGameOnce() {
    static const std::string dataDir = [] {
        namespace fs = std::filesystem;
        // The process id keeps test binaries running side by side apart: process 4242 gets
        // jni-tests-4242. An earlier process may have had the same id, hence the removal.
        fs::path dir = fs::temp_directory_path() / ("jni-tests-" + std::to_string(getpid()));
        fs::remove_all(dir);
        JNIEnv* e = env();
        jstring assets = engine::JniChannel::newString(e, JNI_TEST_ASSETS_DIR);
        jstring data = engine::JniChannel::newString(e, dir.string());
        bool started = callBoolean(kGameClass, "start", "(Ljava/lang/String;Ljava/lang/String;Z)Z",
                                   assets, data, JNI_TRUE);
        e->DeleteLocalRef(assets);
        e->DeleteLocalRef(data);
        // A failed start is reported once, in the first test that asks. The folder is kept all the
        // same and later calls do not try again.
        EXPECT_TRUE(started);
        return dir.string();
    }();
    return dataDir;
}

void advance(double seconds) {
    callVoid(kGameClass, "advance", "(D)V", seconds);
}

std::vector<std::string> takeJavaMessages() {
    jclass cls = javaClass(kHelperClass);
    jmethodID id = staticMethod(cls, "takeMessages", "()[Ljava/lang/String;");
    std::vector<std::string> messages;
    if (!id)
        return messages;
    JNIEnv* e = env();
    auto array = static_cast<jobjectArray>(e->CallStaticObjectMethod(cls, id));
    failOnException(e, kHelperClass, "takeMessages");
    jsize count = array ? e->GetArrayLength(array) : 0;
    for (jsize i = 0; i < count; ++i) {
        auto text = static_cast<jstring>(e->GetObjectArrayElement(array, i));
        messages.push_back(engine::JniChannel::toUtf8(e, text));
        // Deleting inside the loop keeps one element reference alive at a time, however many
        // messages there are.
        e->DeleteLocalRef(text);
    }
    e->DeleteLocalRef(array);
    return messages;
}

void sendReply(const std::string& json) {
    jstring text = engine::JniChannel::newString(env(), json);
    callVoid(kHelperClass, "sendReply", "(Ljava/lang/String;)V", text);
    env()->DeleteLocalRef(text);
}

}  // namespace jnitest
