// A front-end module built for another program: it calls into a toolbox this
// program does not have, so loading it must fail and leave the program free
// to try its next front end (tests/startup/ModuleLoadTest.cpp).
extern void* ToolboxCallThisProgramLacks(char** why);

__attribute__((visibility("default"))) void* ToolboxCreateBackend(char** why) {
  return ToolboxCallThisProgramLacks(why);
}
