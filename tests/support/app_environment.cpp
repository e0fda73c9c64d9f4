/*
 * Registers a GoogleTest global environment that first requires the given application object to be
 * the current one and initialises MFC, and that shuts MFC down after all tests.
 */
#include "app_environment.h"

#include <windows.h>

namespace {

class AppEnvironment : public ::testing::Environment {
   public:
    explicit AppEnvironment(CWinApp& app) : m_app(app) {}

    void SetUp() override {
        ASSERT_EQ(AfxGetApp(), &m_app) << "another application object took over";
        ASSERT_TRUE(
            AfxWinInit(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL));
    }
    void TearDown() override { AfxWinTerm(); }

   private:
    CWinApp& m_app;
};

}  // namespace

::testing::Environment* AddAppEnvironment(CWinApp& app) {
    // GoogleTest takes ownership of the environment it is given.
    return ::testing::AddGlobalTestEnvironment(new AppEnvironment(app));
}
