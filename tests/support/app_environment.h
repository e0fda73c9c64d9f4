#pragma once
// The platform's start-up, as the entry routine does it, for the test
// program's own application object: before the first test, with its end
// after the last. Register it from a test program's own source, e.g.
//   const auto* const g_start = AddAppEnvironment(TheCalculatorTestApp());
#include <gtest/gtest.h>

#include "framework.h"

::testing::Environment* AddAppEnvironment(CWinApp& app);
