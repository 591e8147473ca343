// The module's entry point, looked up by the toolbox after it loads
// Contents/PlugIns/libterminalbackend.so.
#include <clocale>
#include <string>

#include "backends/ModuleInterface.h"
#include "backends/terminal/Screen.h"
#include "backends/terminal/TerminalBackend.h"

extern "C" __attribute__((visibility("default"))) Backend* ToolboxCreateBackend(std::string* why) {
  if (!TerminalUsable(why)) return nullptr;
  // Wide characters and their widths follow the user's locale; when one of
  // its categories names a locale that is not installed, at least the
  // character set is taken.
  if (std::setlocale(LC_ALL, "") == nullptr) std::setlocale(LC_CTYPE, "");
  return new TerminalBackend;
}
