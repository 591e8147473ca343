// Linked into every program of a sanitizer build: LeakSanitizer asks for
// this list at start. The desktop's system libraries keep caches for the
// life of the process and never free them; our own code has no entry here.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libcairo.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libatk-1.0.so\n"
         "leak:libatk-bridge-2.0.so\n"
         "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libgdk_pixbuf-2.0.so\n";
}

// Matched suppressions are not worth a report on standard error, which the
// tests read.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
