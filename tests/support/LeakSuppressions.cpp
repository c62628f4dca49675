// Linked into test programs of sanitizer builds. fontconfig keeps its process-wide configuration
// until the process ends, by design; LeakSanitizer would otherwise report it in every program
// that resolves a font.
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
