// The leak checker's suppressions for the JNI tests (read only in sanitizer builds): the Java
// VM's own allocations. The VM is never destroyed and keeps its pointers in memory the checker
// does not scan. They are matched by the VM's allocation functions only, so a leak in our code
// that Java called is still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:os::malloc\n"
           "leak:os::strdup\n"
           "leak:Java_java_util_zip_Inflater_init\n";
}
