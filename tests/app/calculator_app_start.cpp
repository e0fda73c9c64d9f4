// Every program of this folder runs the program's own application object,
// started before the first test as the entry routine would.
#include "app_environment.h"
#include "test_app.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment =
    AddAppEnvironment(TheCalculatorTestApp());

}  // namespace
