// The backend of this process, and its silent default.
#include "toolbox/Backend.h"

#include <memory>

namespace {
std::unique_ptr<Backend>& Installed() {
  static auto* installed = new std::unique_ptr<Backend>;
  return *installed;
}
}  // namespace

Backend& CurrentBackend() {
  static Backend* silent = new Backend;
  return Installed() ? *Installed() : *silent;
}

void SetCurrentBackend(Backend* backend) {
  SetEventLoopInput(nullptr);
  Installed().reset(backend);
  SetEventLoopInput(&CurrentBackend());
}
