// What a backend module in Contents/PlugIns/ exports.
#pragma once

#include <string>

class Backend;

// Makes the module's backend, or answers null with the reason.
typedef Backend* (*CreateBackendProc)(std::string* why);
inline constexpr const char* kCreateBackendSymbol = "ToolboxCreateBackend";
