#pragma once
// The DPI a test program runs at. The same program runs in the tests' own
// prefix (96) and in copies of it at other DPIs; TARVEX_EXPECT_DPI names
// the DPI a run must find (96 when unset), so that a prefix at the wrong
// DPI fails instead of testing the wrong case.

int ExpectedDpi();
// The screen's DPI as the program sees it.
int ScreenDpi();
