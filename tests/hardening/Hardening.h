// Shared pieces of the hardening tests: hostile files written into scratch
// folders, and a fixture that proves every object a test made was released.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "CFRuntime.h"
#include "host/HostTest.h"

// The fixture that checks every object is released, the scratch folder and
// the file writer are the host tests' own.
using HardeningTest = HostTest;
