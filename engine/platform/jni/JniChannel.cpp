// Calling static Java methods over JNI: the VM, the classes kept across calls, thread attaching
// and the string conversions.
//
// The engine library compiles every file under engine/, with or without a JDK; this backend is
// compiled for real only into the target that has the JDK's headers and defines
// ENGINE_JNI_BACKEND.
#ifdef ENGINE_JNI_BACKEND

#include "engine/platform/jni/JniChannel.h"

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/JavaChannel.h"
#include "engine/platform/jni/Utf16.h"

namespace engine {

namespace {

// Carries the channel's string calls into the Java VM. install() stores the VM and becomes the
// channel's implementation; a call then gets an env for its thread, checks the signature, opens a
// local frame, finds class and method, and calls. Classes, method ids and the app's class loader
// are kept in one Backend under its mutex until uninstall() empties it. Threads the VM does not
// know are attached on first use. preloadClass() is also what keeps the class loader, so it
// belongs before the first call from such a thread.
constexpr jint kJniVersion = JNI_VERSION_1_6;
constexpr const char* kStringParameter = "(Ljava/lang/String;)";

// What the calls share. Java is never called with the lock held, since a Java method may call
// back into native code that sends again.
struct Backend {
    // Not recursive, and vm() and keepClass() lock it themselves, so they must not be called with
    // it held.
    std::mutex mutex;
    JavaVM* vm = nullptr;
    jobject classLoader = nullptr;  // global reference
    // Belongs to the kept loader's class; the two are set and cleared together.
    jmethodID loadClass = nullptr;
    std::map<std::string, jclass> classes;  // global references, by '/'-separated name
    // Keyed by class, name and signature, since overloads share a name. An id is valid while its
    // class stays loaded, which the global reference in `classes` ensures.
    std::map<std::string, jmethodID> methods;
};

Backend& backend() {
    static Backend state;
    return state;
}

// Detaches the thread at its end if this backend attached it.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        // currentEnv() alone sets `vm`, so threads that were attached some other way are left as
        // they are. After uninstall() the VMs no longer match and this one is not touched.
        if (vm && JniChannel::vm() == vm)
            vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment attachment;

// The result type letter of a signature that takes exactly one String, else 0.
char resultType(const std::string& signature) {
    std::string_view prefix = kStringParameter;
    // The prefix is 20 characters long, so in "(Ljava/lang/String;)V" the result letter is at
    // index 20; a signature that stops at the prefix has none to read.
    if (signature.size() <= prefix.size() || signature.compare(0, prefix.size(), prefix) != 0)
        return 0;
    char type = signature[prefix.size()];
    // Just the first character of the result is looked at: "[I" gives '[' and is called like an
    // object.
    return std::string_view("VZBCSIJFDL[").find(type) == std::string_view::npos ? 0 : type;
}

jclass cachedClass(const std::string& className) {
    Backend& state = backend();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.classes.find(className);
    return found == state.classes.end() ? nullptr : found->second;
}

// Keeps `local` as a global reference under `className`; answers the one kept (another
// thread may have been first).
jclass keepClass(JNIEnv* env, const std::string& className, jobject local) {
    // A local reference ends with its frame and belongs to one thread; the global one serves later
    // calls from other threads.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    if (!global)
        return nullptr;
    Backend& state = backend();
    std::lock_guard<std::mutex> lock(state.mutex);
    // emplace leaves an existing entry alone, so the loser of a race drops its own reference and
    // uses the kept one.
    auto [it, inserted] = state.classes.emplace(className, global);
    if (!inserted)
        env->DeleteGlobalRef(global);
    return it->second;
}

// Finds a class not kept yet: through the app's class loader when one is known, else with
// FindClass. Null with a Java exception pending when it is missing.
jclass lookUpClass(JNIEnv* env, const std::string& className) {
    jobject loader;
    jmethodID loadClass;
    {
        Backend& state = backend();
        std::lock_guard<std::mutex> lock(state.mutex);
        // Copied out so that the lock is free again before loadClass runs Java code.
        loader = state.classLoader;
        loadClass = state.loadClass;
    }
    jobject local = nullptr;
    if (loader) {
        std::string dotted = className;
        // loadClass wants dots where FindClass wants slashes: "com/example/Bridge" becomes
        // "com.example.Bridge".
        std::replace(dotted.begin(), dotted.end(), '/', '.');
        jstring name = JniChannel::newString(env, dotted);
        if (!name)
            return nullptr;
        local = env->CallObjectMethod(loader, loadClass, name);
        env->DeleteLocalRef(name);
    } else {
        local = env->FindClass(className.c_str());
    }
    // A pending exception is left for the caller, which takes it for its log line.
    if (!local || env->ExceptionCheck())
        return nullptr;
    jclass kept = keepClass(env, className, local);
    env->DeleteLocalRef(local);
    return kept;
}

// Remembers the class loader of `cls` for the classes named later.
void keepClassLoader(JNIEnv* env, jclass cls) {
    // The class of a class object is java.lang.Class, which declares getClassLoader. That may
    // answer null for a class of the boot loader, and then no loader is kept.
    jclass classClass = env->GetObjectClass(cls);
    jmethodID getClassLoader =
        env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = getClassLoader ? env->CallObjectMethod(cls, getClassLoader) : nullptr;
    jclass loaderClass = nullptr;
    jmethodID loadClass = nullptr;
    if (loader && !env->ExceptionCheck()) {
        loaderClass = env->GetObjectClass(loader);
        loadClass =
            env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    }
    if (env->ExceptionCheck()) {
        logLine("java channel: no class loader kept: " + JniChannel::takeException(env));
    } else if (loadClass) {
        Backend& state = backend();
        std::lock_guard<std::mutex> lock(state.mutex);
        // The first loader stays; preloading more classes does not replace it.
        if (!state.classLoader) {
            state.classLoader = env->NewGlobalRef(loader);
            state.loadClass = loadClass;
        }
    }
    env->DeleteLocalRef(loaderClass);
    env->DeleteLocalRef(loader);
    env->DeleteLocalRef(classClass);
}

jmethodID staticMethod(JNIEnv* env, jclass cls, const std::string& key, const std::string& name,
                       const std::string& signature) {
    Backend& state = backend();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        auto found = state.methods.find(key);
        if (found != state.methods.end())
            return found->second;
    }
    // This can run the class's static initializer, which is Java code, so the lock is not held.
    // Two threads may both get here; they find the same id and the first entry stays.
    jmethodID method = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
    if (method) {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.methods.emplace(key, method);
    }
    return method;
}

void callWithResultType(JNIEnv* env, char type, jclass cls, jmethodID method, jstring argument) {
    // JNI has a separate call function for each result type, and it must match the method's own;
    // the result is dropped.
    switch (type) {
        case 'V':
            env->CallStaticVoidMethod(cls, method, argument);
            break;
        case 'Z':
            env->CallStaticBooleanMethod(cls, method, argument);
            break;
        case 'B':
            env->CallStaticByteMethod(cls, method, argument);
            break;
        case 'C':
            env->CallStaticCharMethod(cls, method, argument);
            break;
        case 'S':
            env->CallStaticShortMethod(cls, method, argument);
            break;
        case 'I':
            env->CallStaticIntMethod(cls, method, argument);
            break;
        case 'J':
            env->CallStaticLongMethod(cls, method, argument);
            break;
        case 'F':
            env->CallStaticFloatMethod(cls, method, argument);
            break;
        case 'D':
            env->CallStaticDoubleMethod(cls, method, argument);
            break;
        default:  // an object or array, released with the caller's local frame
            env->CallStaticObjectMethod(cls, method, argument);
            break;
    }
}

// The call proper, inside a local frame that the caller pops.
bool callInFrame(JNIEnv* env, char type, const std::string& className,
                 const std::string& methodName, const std::string& signature,
                 const std::string& argument) {
    std::string where = className + "." + methodName;
    jclass cls = cachedClass(className);
    if (!cls)
        cls = lookUpClass(env, className);
    if (!cls) {
        // takeException() also clears the exception, so the caller does not get it back as
        // pending.
        logLine("java channel: class " + className +
                " not found: " + JniChannel::takeException(env));
        return false;
    }
    jmethodID method = staticMethod(env, cls, where + signature, methodName, signature);
    if (!method) {
        logLine("java channel: no static method " + where + signature + ": " +
                JniChannel::takeException(env));
        return false;
    }
    jstring text = JniChannel::newString(env, argument);
    if (!text) {
        logLine("java channel: " + where + " not called: " + JniChannel::takeException(env));
        return false;
    }
    callWithResultType(env, type, cls, method, text);
    if (env->ExceptionCheck())
        logLine("java channel: " + where + " threw " + JniChannel::takeException(env));
    // A method that threw was still found and called, so the answer is true; its exception ends in
    // the log.
    return true;
}

}  // namespace

void JniChannel::install(JavaVM* vm) {
    {
        Backend& state = backend();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.vm = vm;
    }
    // Comes after the VM is stored, since a call arriving earlier would find none.
    JavaChannel::instance().setImplementation(&JniChannel::callStaticStringMethod);
}

void JniChannel::uninstall() {
    // Cuts off new calls through the channel before the classes they need are dropped.
    JavaChannel::instance().setImplementation(nullptr);
    Backend& state = backend();
    std::lock_guard<std::mutex> lock(state.mutex);
    JNIEnv* env = nullptr;
    // Global references can be deleted only through an env of the current thread.
    if (state.vm && state.vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) == JNI_OK) {
        for (auto& [name, cls] : state.classes)
            env->DeleteGlobalRef(cls);
        if (state.classLoader)
            env->DeleteGlobalRef(state.classLoader);
    }
    state.classes.clear();
    state.methods.clear();
    state.classLoader = nullptr;
    state.loadClass = nullptr;
    state.vm = nullptr;
}

JavaVM* JniChannel::vm() {
    Backend& state = backend();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.vm;
}

bool JniChannel::preloadClass(JNIEnv* env, const std::string& className) {
    // FindClass goes by the calling code's class loader, so this must run where the app's classes
    // are visible. A native thread attached later usually sees just the system's classes, hence
    // the loader kept below.
    jclass local = env->FindClass(className.c_str());
    if (!local) {
        logLine("java channel: class " + className + " not found: " + takeException(env));
        return false;
    }
    jclass kept = keepClass(env, className, local);
    if (kept)
        keepClassLoader(env, kept);
    env->DeleteLocalRef(local);
    return kept != nullptr;
}

bool JniChannel::callStaticStringMethod(const std::string& className, const std::string& methodName,
                                        const std::string& signature, const std::string& argument) {
    std::string where = className + "." + methodName;
    JNIEnv* env = currentEnv();
    if (!env) {
        logLine("java channel: no Java VM for this thread; " + where + " not called");
        return false;
    }
    // Calling into the VM with an exception pending is not allowed, and the exception is the
    // caller's to handle.
    if (env->ExceptionCheck()) {
        logLine("java channel: a Java exception is pending; " + where + " not called");
        return false;
    }
    char type = resultType(signature);
    if (!type) {
        logLine("java channel: " + where + signature + " does not take one String; not called");
        return false;
    }
    // Makes room for 8 local references and lets them be released together, an object result
    // included. A native thread that never returns to Java would otherwise pile them up.
    if (env->PushLocalFrame(8) != JNI_OK) {
        logLine("java channel: " + where + " not called: " + takeException(env));
        return false;
    }
    bool called = callInFrame(env, type, className, methodName, signature, argument);
    env->PopLocalFrame(nullptr);
    return called;
}

JNIEnv* JniChannel::currentEnv() {
    JavaVM* javaVm = vm();
    if (!javaVm)
        return nullptr;
    JNIEnv* env = nullptr;
    jint status = javaVm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (status == JNI_OK)
        return env;
    if (status != JNI_EDETACHED)
        return nullptr;
    // Attached as a daemon, so the VM does not wait for this thread when it shuts down.
    JavaVMAttachArgs args{kJniVersion, const_cast<char*>("native"), nullptr};
    if (javaVm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK)
        return nullptr;
    // Arms the thread-local's destructor, which detaches this thread when it ends.
    attachment.vm = javaVm;
    return env;
}

jstring JniChannel::newString(JNIEnv* env, std::string_view utf8) {
    // Goes through UTF-16 because NewStringUTF expects modified UTF-8, which writes characters
    // above U+FFFF differently. Such a character is 4 bytes in `utf8` and 2 units here.
    std::u16string utf16 = utf8ToUtf16(utf8);
    // jsize is a signed 32-bit number, so a longer text would not fit the cast below.
    if (utf16.size() > static_cast<std::size_t>(INT_MAX)) {
        env->ThrowNew(env->FindClass("java/lang/OutOfMemoryError"), "string too long");
        return nullptr;
    }
    static_assert(sizeof(jchar) == sizeof(char16_t));
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                          static_cast<jsize>(utf16.size()));
}

std::string JniChannel::toUtf8(JNIEnv* env, jstring text) {
    if (!text)
        return {};
    jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<std::size_t>(length), u'\0');
    // Copies into our own buffer, so there are no characters to release afterwards.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    return utf16ToUtf8(utf16);
}

std::string JniChannel::takeException(JNIEnv* env) {
    if (!env->ExceptionCheck())
        return {};
    jthrowable thrown = env->ExceptionOccurred();
    // Must come before the lookups below: with an exception pending, JNI allows few calls besides
    // clean-up. `thrown` still holds the object for toString.
    env->ExceptionClear();
    std::string description = "unknown Java exception";
    jclass throwableClass = env->FindClass("java/lang/Throwable");
    jmethodID toString = throwableClass
                             ? env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;")
                             : nullptr;
    auto text = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();  // toString itself failed; keep the generic description
    } else if (text) {
        description = toUtf8(env, text);
    }
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(throwableClass);
    env->DeleteLocalRef(thrown);
    return description;
}

}  // namespace engine

#endif  // ENGINE_JNI_BACKEND
