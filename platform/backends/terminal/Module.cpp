// The module's entry point, looked up by the toolbox after it loads
// Contents/PlugIns/libterminalbackend.so.
#include <clocale>
#include <string>

#include "backends/ModuleInterface.h"
#include "backends/terminal/Screen.h"
#include "backends/terminal/TerminalBackend.h"

extern "C" __attribute__((visibility("default"))) Backend* ToolboxCreateBackend(std::string* why) {
  // Wide characters and their widths follow the user's character set; the
  // other categories of the locale play no part in what is drawn.
  std::setlocale(LC_CTYPE, "");
  if (!ScreenOpen(why)) return nullptr;
  return new TerminalBackend;
}
