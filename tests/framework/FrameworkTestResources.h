#pragma once
// Dialogs and menus used only by the framework tests; their ids stay clear of the program's.
#define IDD_TEST_OK_CANCEL 9001
#define IDD_TEST_NO_BUTTONS 9002
#define IDD_TEST_SCROLL 9003
#define IDD_TEST_CHILD 9004
#define IDM_TEST_MENU 9005
#define IDD_TEST_MISSING 9099

#define IDC_TEST_EDIT 9101
#define IDC_TEST_TEXT 9102
#define IDC_TEST_LIST 9103

#define IDM_TEST_CHECKED 9501
#define IDM_TEST_UNCHECKED 9502
#define IDM_TEST_ABSENT 9599
