// The headless backend's script reader, fed any text. A script that reads
// must give steps that say where they stand, and every path of a choose step,
// written back in the quoted form (Quoted), must read as the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/headless/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptStep> steps;
  std::string why;
  if (!ParseScript(text, &steps, &why)) {
    if (why.rfind("script line ", 0) != 0) abort();
    return 0;
  }
  int line = 0;
  for (const ScriptStep& step : steps) {
    if (step.line <= line || step.text.empty()) abort();
    if (step.text.find('\n') != std::string::npos) abort();
    line = step.line;
    if (step.kind == ScriptStep::kPress || step.kind == ScriptStep::kCommand) {
      if (FourCharText(step.code).size() != 6) abort();
    }
    if (step.kind == ScriptStep::kChoose) {
      std::vector<ScriptStep> again;
      std::string whyAgain;
      if (!ParseScript("choose " + Quoted(step.argument) + "\n", &again, &whyAgain)) abort();
      if (again.size() != 1 || again[0].kind != ScriptStep::kChoose ||
          again[0].argument != step.argument)
        abort();
    }
  }
  return 0;
}
