/*
 * Reports the DPI the run expects, taken from the environment, and the vertical DPI the screen
 * reports.
 */
#include "screen_dpi.h"

#include <windows.h>

#include <cstdlib>

int ExpectedDpi() {
    const char* text = std::getenv("TARVEX_EXPECT_DPI");
    return text != nullptr ? std::atoi(text) : 96;
}

int ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}
