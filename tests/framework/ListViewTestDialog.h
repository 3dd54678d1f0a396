#pragma once
// A small modeless dialog built from an in-memory template, holding one report list view (label
// editing, single selection) and an edit control, with a procedure that routes the list's
// notifications through qelListView the way the program's dialogs do. Tests add their own
// begin-edit and end-edit handling.
#include <functional>
#include <memory>

#include "framework/qelListView.h"

namespace listview_test {

constexpr int kListId = 1001;
constexpr int kCompanionId = 1002;

struct Dialog {
    Dialog();
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Sends the dialog the click notification the control would send for a click on the cell.
    void click(int row, int column);
    // Starts the control's label edit of the row, as a click on the selected row would.
    void editLabel(int row);
    HWND findChild(const char* className) const;

    HWND window = nullptr;
    std::unique_ptr<qelListView> list;
    int companionId = -1;
    const char* readOnlyFlags = nullptr;
    // Called after qelListView::onNotify for the label-edit notifications; its result (begin) is
    // what the dialog returns.
    std::function<int(const NMLVDISPINFOA*)> onBeginEdit;
    std::function<void(const NMLVDISPINFOA*)> onEndEdit;
};

// Dispatches messages for `ms`; returns how many WM_PAINT messages were dispatched (a window whose
// painting is never validated gets a stream of them).
int countPaintsFor(int ms);

}  // namespace listview_test
