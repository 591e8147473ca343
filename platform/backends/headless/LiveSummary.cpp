// The one-line list of what the toolbox made and has not released.
#include "backends/headless/LiveSummary.h"

#include "CFRuntime.h"
#include "Counters.h"

std::string LiveSummary() {
  std::string summary = host::LiveObjectSummary();
  for (const char* name : {"event retains", "nib references", "handlers", "windows", "dialogs",
                           "components", "handles", "descriptors"}) {
    if (long count = CounterGet(name)) {
      std::string key = name;
      for (char& c : key)
        if (c == ' ') c = '-';
      summary += (summary.empty() ? "" : " ") + key + "=" + std::to_string(count);
    }
  }
  return summary;
}
