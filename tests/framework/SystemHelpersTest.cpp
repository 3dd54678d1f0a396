/*
 * Checks toggleMenuCheck against the real check mark of a menu loaded on a window, and checks
 * getMemoryStatus's filling of its structure and its null case.
 */
#include <gtest/gtest.h>

#include "framework/FrameworkTestResources.h"
#include "framework/FrameworkTestSupport.h"
#include "framework/SystemHelpers.h"

namespace {

TEST(MenuCheck, SetsClearsAndTogglesTheCheckMark) {
    HWND window = CreateWindowA("STATIC", "menu holder", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                LoadMenuA(fwtest::instance(), MAKEINTRESOURCEA(IDM_TEST_MENU)),
                                fwtest::instance(), nullptr);
    ASSERT_NE(nullptr, window);
    struct Case {
        UINT id;
        int state;
        int expected;
    };
    // The steps run in order, each starting from the state the previous one left: -1 toggles
    // (checked becomes 0, then 1), 0 clears, and 5 as well as 1 set the mark; an absent id returns
    // -1.
    const Case steps[] = {
        {IDM_TEST_CHECKED, -1, 0}, {IDM_TEST_CHECKED, -1, 1},  {IDM_TEST_CHECKED, 0, 0},
        {IDM_TEST_CHECKED, 0, 0},  {IDM_TEST_UNCHECKED, 5, 1}, {IDM_TEST_UNCHECKED, 1, 1},
        {IDM_TEST_ABSENT, -1, -1},
    };
    for (const Case& step : steps) {
        SCOPED_TRACE(testing::Message() << step.id << " state " << step.state);
        EXPECT_EQ(step.expected, toggleMenuCheck(window, step.id, step.state));
        // A result of -1 means there is no such item, so its menu state is not read.
        if (step.expected >= 0) {
            const bool checked = (GetMenuState(GetMenu(window), step.id, MF_BYCOMMAND) & MF_CHECKED) != 0;
            EXPECT_EQ(step.expected == 1, checked);
        }
    }
    DestroyWindow(window);
}

TEST(MemoryStatus, FilledWithItsLength) {
    MEMORYSTATUS status;
    ASSERT_EQ(&status, getMemoryStatus(&status));
    // 56 is the structure's size in a 64-bit build: two DWORDs and six SIZE_T fields.
    EXPECT_EQ(56u, status.dwLength);
    EXPECT_GT(status.dwTotalPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    // A null pointer gives back null.
    EXPECT_EQ(nullptr, getMemoryStatus(nullptr));
}

}  // namespace
