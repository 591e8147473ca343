// Everything the toolbox made and has not released yet, in one line:
// "CFString=2 windows=1"; empty when nothing is left.
#pragma once

#include <string>

std::string LiveSummary();
