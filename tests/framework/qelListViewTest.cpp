/*
 * Tests the qelListView list-view wrapper and the qelListBox table holder. Each list test builds a
 * listview_test::Dialog, fills its list from nullptr-terminated string arrays, and reads the
 * result back through cell accessors or raw list-view messages. The editing tests open an editor
 * with click then editLabel, send it text and keys, and pump messages until the editor window is
 * gone. The dialog's onBeginEdit and onEndEdit hooks watch the edit or refuse it. The helpers here
 * add up column widths, read the client width, and check that a cell change leaves a pending
 * repaint.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/GuiTestSupport.h"
#include "framework/ListViewTestDialog.h"
#include "framework/qelListView.h"

using listview_test::countPaintsFor;
using listview_test::Dialog;

namespace {

// Every array ends in nullptr, which fill and fillTable take as its end. kHeaders names two
// columns, and kNames and kValues each give three rows.
const char* const kHeaders[] = {"Name", "Value", nullptr};
const char* const kNames[] = {"alpha", "beta", "gamma", nullptr};
const char* const kValues[] = {"10", "abc", "3.5", nullptr};

// Asks the list view for the width of each column with LVM_GETCOLUMNWIDTH and adds them up.
// getColumnCount sets how many columns are summed.
int totalColumnWidth(const qelListView& list) {
    int total = 0;
    for (int column = 0; column < list.getColumnCount(); ++column)
        total += static_cast<int>(SendMessageA(list.getWindow(), LVM_GETCOLUMNWIDTH, column, 0));
    return total;
}

// GetClientRect always gives left and top as zero, so right alone is the client width.
int clientWidth(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    return client.right;
}

// True when the list has a pending repaint: a list whose redrawing is off ignores invalidation.
bool invalidatedAfterChange(qelListView& list, int row) {
    // Posted messages are pumped before the cell changes. GetUpdateRect with FALSE only reports
    // whether an update region exists and erases nothing.
    EXPECT_TRUE(guitest::pumpPosted());
    list.setCellText(row, 1, "changed");
    RECT update = {};
    return GetUpdateRect(list.getWindow(), &update, FALSE) != 0;
}

}  // namespace

TEST(qelListView, FillWithRowLabelsShowsLabelsInsteadOfTheFirstColumn) {
    Dialog dialog;
    // Each entry of columns is one column's nullptr-terminated texts. With labelNames and no
    // indexes, every row shows the first label plus its row number. Column 0 holds these labels in
    // place of kNames, so (1, 1) comes from kValues.
    const char* const* columns[] = {kNames, kValues, nullptr};
    const char* const labelNames[] = {"Region", "Film", nullptr};
    dialog.list->fillTable(kHeaders, columns, labelNames);
    ASSERT_EQ(dialog.list->getRowCount(), 3);
    ASSERT_EQ(dialog.list->getColumnCount(), 2);
    EXPECT_STREQ(dialog.list->getCellText(0, 0), "Region 0");
    EXPECT_STREQ(dialog.list->getCellText(2, 0), "Region 2");
    EXPECT_STREQ(dialog.list->getCellText(1, 1), "abc");

    // indexes picks a label for each row, and the row number follows it. Row 0 takes index 1,
    // giving "Film 0", and row 1 takes index 0, giving "Region 1".
    const int indexes[] = {1, 0, 1};
    dialog.list->fillTable(kHeaders, columns, labelNames, indexes);
    EXPECT_STREQ(dialog.list->getCellText(0, 0), "Film 0");
    EXPECT_STREQ(dialog.list->getCellText(1, 0), "Region 1");
    EXPECT_STREQ(dialog.list->getCellText(2, 1), "3.5");
    // After the refill the columns together span exactly the client width.
    EXPECT_EQ(totalColumnWidth(*dialog.list), clientWidth(dialog.list->getWindow()));

    // A plain fill brings back the two-column layout, with kNames in column 0.
    dialog.list->fill(kHeaders, kNames, kValues);
    EXPECT_STREQ(dialog.list->getCellText(1, 0), "beta");
    EXPECT_STREQ(dialog.list->getCellText(1, 1), "abc");
}

TEST(qelListView, ColumnsFillTheClientWidthAndKeepAMinimum) {
    Dialog dialog;
    const char* const oneHeader[] = {"Only", nullptr};
    const char* const* oneColumn[] = {kNames, nullptr};
    // With one column, that column takes the whole client width.
    dialog.list->fillTable(oneHeader, oneColumn);
    ASSERT_EQ(dialog.list->getColumnCount(), 1);
    EXPECT_EQ(totalColumnWidth(*dialog.list), clientWidth(dialog.list->getWindow()));

    // A first column wider than the list: the others shrink no further than the minimum.
    const std::string wide(300, 'W');
    // The 300-character name makes column 0 wider than the list.
    const char* const wideNames[] = {wide.c_str(), nullptr};
    const char* const shortValues[] = {"1", nullptr};
    const char* const threeHeaders[] = {"A", "B", "C", nullptr};
    const char* const* columns[] = {wideNames, shortValues, shortValues, nullptr};
    dialog.list->fillTable(threeHeaders, columns);
    // Columns 1 and 2 may shrink to make room, but not below kMinimumColumnWidth.
    for (int column = 1; column < 3; ++column)
        EXPECT_GE(SendMessageA(dialog.list->getWindow(), LVM_GETCOLUMNWIDTH, column, 0),
                  qelListView::kMinimumColumnWidth);
    // Every column keeps the width of its texts: the table scrolls sideways instead of cutting them.
    HWND list = dialog.list->getWindow();
    // Each column is compared with LVM_GETSTRINGWIDTHA of a text it shows: the long name for
    // column 0 and the headers for the others.
    const char* const texts[] = {wide.c_str(), "B", "C"};
    for (int column = 0; column < 3; ++column)
        EXPECT_GE(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0),
                  SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(texts[column])))
            << column;
    // Because no column is cut, the sum exceeds the client width.
    EXPECT_GT(totalColumnWidth(*dialog.list), clientWidth(list));
}

TEST(qelListView, CellsOutsideTheTableAndTextsThatHoldNoNumber) {
    Dialog dialog;
    dialog.list->fill(kHeaders, kNames, kValues);
    // The four cells lie one step outside a 3-row, 2-column table on each side. setCellText
    // returns -1 for them, and returns the row (2) for a cell inside.
    struct Outside {
        int row, column;
    };
    for (const Outside& cell : {Outside{-1, 0}, Outside{3, 0}, Outside{0, -1}, Outside{0, 2}}) {
        SCOPED_TRACE(std::to_string(cell.row) + "," + std::to_string(cell.column));
        EXPECT_EQ(dialog.list->setCellText(cell.row, cell.column, "x"), -1);
    }
    EXPECT_EQ(dialog.list->setCellText(2, 1, "7"), 2);
    // "abc" holds no number, so the int, double and unsigned readers all give 0. The "10" in row 0
    // reads as 10.
    EXPECT_EQ(dialog.list->getCellInt(1, 1), 0);
    EXPECT_EQ(dialog.list->getCellDouble(1, 1), 0.0);
    EXPECT_EQ(dialog.list->getCellUnsigned(1, 1), 0ul);
    EXPECT_EQ(dialog.list->getCellInt(0, 1), 10);

    // Both setters return the row, 0 here. A double is written as "0.1", while a float gets seven
    // decimals, giving "2.5000000".
    EXPECT_EQ(dialog.list->setCellDouble(0, 1, 0.1), 0);
    EXPECT_STREQ(dialog.list->getCellText(0, 1), "0.1");
    EXPECT_EQ(dialog.list->setCellFloat(0, 1, 2.5f), 0);
    EXPECT_STREQ(dialog.list->getCellText(0, 1), "2.5000000");

    // A char cell is read through an int: the bytes around the char stay.
    dialog.list->setCellText(0, 1, "65");
    // The guard bytes around bytes[1] show that reading kCellChar writes exactly one byte: "65"
    // becomes 'A'.
    char bytes[4] = {'x', 'x', 'x', 'x'};
    ASSERT_TRUE(dialog.list->getCellValue(0, 1, kCellChar, &bytes[1]));
    EXPECT_EQ(bytes[0], 'x');
    EXPECT_EQ(bytes[1], 'A');
    EXPECT_EQ(bytes[2], 'x');
    EXPECT_EQ(bytes[3], 'x');
}

TEST(qelListView, SelectionWithAListAndNoSelectedRowIsEmpty) {
    Dialog dialog;
    dialog.list->fill(kHeaders, kNames, kValues);
    // rows starts out holding stale values. With no row selected, getSelection returns 0 and sets
    // the pointer to nullptr. After selectRow(2, true), the plain overload returns row 2, and the
    // pointer overload returns a count of 1 with an array ended by -1, which the caller frees.
    int* rows = new int[2]{5, -1};
    EXPECT_EQ(dialog.list->getSelection(&rows), 0);
    EXPECT_EQ(rows, nullptr);
    dialog.list->selectRow(2, true);
    EXPECT_EQ(dialog.list->getSelection(), 2);
    EXPECT_EQ(dialog.list->getSelection(&rows), 1);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[0], 2);
    EXPECT_EQ(rows[1], -1);
    delete[] rows;
}

// A real number is read only whole and finite: no text, letters after digits, an overflow or nan
// are refused though 0 lies in the range, and the old value comes back.
TEST(qelListView, RealNumberReaderTakesOnlyWholeFiniteNumbers) {
    // Each case gives the cell text, whether it is taken, and the value afterwards. Refused cases
    // keep the starting 1.0. " -3e0 " shows that spaces and an exponent are accepted, while "5.5"
    // and "-6" fall outside [-5, 5].
    struct Case {
        const char* text;
        bool stored;
        double value;
    };
    const Case cases[] = {{"2.5", true, 2.5},    {" -3e0 ", true, -3.0}, {"5", true, 5.0},
                          {"5.5", false, 1.0},   {"-6", false, 1.0},     {"abc", false, 1.0},
                          {"12abc", false, 1.0}, {"nan", false, 1.0},    {"inf", false, 1.0},
                          {"1e999", false, 1.0}, {"", false, 1.0},       {"0x", false, 1.0}};
    Dialog dialog;
    dialog.list->fill(kHeaders, kNames, kValues);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh answerer for each case means boxes() holds only the message boxes of that case.
        guitest::DialogAnswerer answerer;
        dialog.list->setCellText(1, 1, c.text);
        double value = 1.0;
        // On a refusal the reader shows one box naming the range and writes the old value back
        // into the cell, formatted as "1".
        EXPECT_EQ(readListViewDouble(dialog.list.get(), 1, "Value", value, -5.0, 5.0), c.stored);
        EXPECT_EQ(value, c.value);
        if (c.stored) {
            EXPECT_TRUE(answerer.boxes().empty());
        } else {
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].text, "Value must be in [-5, 5]");
            EXPECT_STREQ(dialog.list->getCellText(1, 1), "1");
        }
    }
}

// A table of one column warns but writes nothing back.
TEST(qelListView, RealNumberReaderOfAOneColumnTableWritesNothingBack) {
    // Here row 0 holds "10", outside [20, 30]. The reader warns once, value stays 10, and the only
    // column is left unchanged.
    Dialog dialog;
    const char* const oneHeader[] = {"Only", nullptr};
    const char* const* oneColumn[] = {kValues, nullptr};
    dialog.list->fillTable(oneHeader, oneColumn);
    guitest::DialogAnswerer answerer;
    double value = 10.0;
    EXPECT_FALSE(readListViewDouble(dialog.list.get(), 0, "Count", value, 20.0, 30.0));
    EXPECT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(value, 10.0);
    EXPECT_STREQ(dialog.list->getCellText(0, 0), "10");
}

TEST(qelListView, EditOfAValueCellWritesTheCellOnly) {
    Dialog dialog;
    dialog.list->fill(kHeaders, kNames, kValues);
    // Clicking (1, 1) puts the edit on the value column, so the editor opens holding "abc".
    dialog.click(1, 1);
    dialog.editLabel(1);
    HWND editor = dialog.findChild("Edit");
    ASSERT_NE(editor, nullptr);
    char text[64] = "";
    GetWindowTextA(editor, text, sizeof text);
    EXPECT_STREQ(text, "abc");
    // LVM_GETSUBITEMRECT takes the subitem in top and the kind of rectangle in left. The editor's
    // left edge, mapped into list client coordinates, must match the left edge of column 1.
    RECT cell = {};
    cell.top = 1;
    cell.left = LVIR_BOUNDS;
    SendMessageA(dialog.list->getWindow(), LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
    RECT placed = {};
    GetWindowRect(editor, &placed);
    MapWindowPoints(nullptr, dialog.list->getWindow(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, cell.left);

    // Enter ends the edit, and pumping until no Edit child remains lets that ending run. Only
    // column 1 of row 1 changes; column 0 keeps "beta".
    SetWindowTextA(editor, "42");
    SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);
    guitest::pumpUntil([&] { return dialog.findChild("Edit") == nullptr; });
    EXPECT_STREQ(dialog.list->getCellText(1, 1), "42");
    EXPECT_STREQ(dialog.list->getCellText(1, 0), "beta");
    EXPECT_TRUE(invalidatedAfterChange(*dialog.list, 0));
}

TEST(qelListView, AnEmptiedCellEndsWithAnEmptyTextAndEscapeWithNone) {
    Dialog dialog;
    dialog.list->fill(kHeaders, kNames, kValues);
    // "unset" differs from both nullptr and every typed text, so it shows whether the hook ran and
    // with what.
    const char* ended = "unset";
    std::string text;
    dialog.onEndEdit = [&](const NMLVDISPINFOA* info) {
        ended = info->item.pszText;
        text = ended != nullptr ? ended : "";
    };
    struct Case {
        const char* typed;
        WPARAM key;
        bool hasText;
        const char* cellAfter;
    };
    // Enter on an empty editor ends with a non-null empty text and empties the cell. Escape ends
    // with a null text whatever was typed, and the cell keeps "abc".
    for (const Case& c : {Case{"", VK_RETURN, true, ""}, Case{"", VK_ESCAPE, false, "abc"},
                          Case{"x", VK_ESCAPE, false, "abc"}}) {
        SCOPED_TRACE(std::string(c.typed) + (c.key == VK_RETURN ? " Enter" : " Escape"));
        // The cell is reset each round so every case starts from "abc".
        dialog.list->setCellText(1, 1, "abc");
        dialog.click(1, 1);
        dialog.editLabel(1);
        HWND editor = dialog.findChild("Edit");
        ASSERT_NE(editor, nullptr);
        SetWindowTextA(editor, c.typed);
        SendMessageA(editor, WM_KEYDOWN, c.key, 0);
        guitest::pumpUntil([&] { return dialog.findChild("Edit") == nullptr; });
        EXPECT_EQ(ended != nullptr, c.hasText);
        EXPECT_EQ(text, "");
        EXPECT_STREQ(dialog.list->getCellText(1, 1), c.cellAfter);
    }
}

// The label editor is a Unicode window, and what is typed into it (characters through the message
// loop, as keys give them) or pasted (wide text) reaches the cell and the dialog letter for letter, in
// the program's code page: UTF-8 here, by the manifest. A narrow editor had each key made a letter of
// the system's legacy code page first ("café" became "caf" and a stand-in). A lone half of a
// surrogate pair, which no code page holds, becomes '?', which no name takes.
TEST(qelListView, TheLabelEditorTakesWhatIsTypedOrPasted) {
    // Each case gives a wide text, whether it is pasted or typed, and the UTF-8 bytes expected in
    // both the cell and the end notification.
    struct Case {
        const char* name;
        std::wstring wide;
        bool pasted;
        std::string cell;
    };
    const Case cases[] = {
        {"AccentTyped", L"caf\u00e9", false, "caf\xc3\xa9"},
        {"GreekTyped", L"\u03b1\u03b2\\run", false, "\xce\xb1\xce\xb2\\run"},
        {"JapaneseTyped", L"\u8868\u793a", false, "\xe8\xa1\xa8\xe7\xa4\xba"},
        {"CyrillicTyped", L"\u0414\u0430\u043d", false, "\xd0\x94\xd0\xb0\xd0\xbd"},
        {"BeyondTheBasicPlaneTyped", L"x\xd835\xdefc", false, "x\xf0\x9d\x9b\xbc"},
        {"LoneSurrogateTyped", L"a\xd800z", false, "a?z"},
        {"GreekPasted", L"\u03b1\u03b2\\run", true, "\xce\xb1\xce\xb2\\run"},
        {"LoneSurrogatePasted", L"a\xdc00z", true, "a?z"},
    };
    Dialog dialog;
    dialog.list->fill(kHeaders, kNames, kValues);
    std::string ended;
    // "(none)" records an edit that ended with a null text.
    dialog.onEndEdit = [&](const NMLVDISPINFOA* info) {
        ended = info->item.pszText != nullptr ? info->item.pszText : "(none)";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.list->setCellText(1, 1, "abc");
        dialog.click(1, 1);
        dialog.editLabel(1);
        HWND editor = dialog.findChild("Edit");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(IsWindowUnicode(editor));
        // Selecting everything first makes the typed or pasted text replace "abc" instead of
        // joining it.
        SendMessageW(editor, EM_SETSEL, 0, -1);
        if (c.pasted) {
            ASSERT_TRUE(guitest::pasteText(editor, c.wide));
        } else {
            // Posted characters pass through the message loop as real key input would.
            guitest::postTypedText(editor, c.wide);
        }
        guitest::postKey(editor, VK_RETURN);
        ASSERT_TRUE(guitest::pumpUntil([&] { return dialog.findChild("Edit") == nullptr; }));
        EXPECT_EQ(ended, c.cell);
        EXPECT_EQ(dialog.list->getCellText(1, 1), c.cell);
    }
}

TEST(qelListView, RefusedEditsLeaveNoEditorAndTheListRepaints) {
    Dialog dialog;
    dialog.list->fill(kHeaders, kNames, kValues);

    // Refused by the list itself: the first column of a list that edits values only.
    dialog.list->setEditable(0);
    dialog.click(0, 0);
    dialog.editLabel(0);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_EQ(dialog.findChild("Edit"), nullptr);
    EXPECT_TRUE(invalidatedAfterChange(*dialog.list, 0));

    // Refused by the dialog after the list prepared the editor.
    dialog.onBeginEdit = [](const NMLVDISPINFOA* info) { return info->item.iItem == 0 ? 0 : 1; };
    dialog.click(2, 1);
    dialog.editLabel(2);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_EQ(dialog.findChild("Edit"), nullptr);
    EXPECT_STREQ(dialog.list->getCellText(2, 1), "3.5");
    EXPECT_TRUE(invalidatedAfterChange(*dialog.list, 2));
    // Refused edits may leave at most three paints as counted by countPaintsFor.
    EXPECT_LE(countPaintsFor(300), 3);
}

TEST(qelListView, DropDownEditor) {
    Dialog dialog;
    dialog.list->fill(kHeaders, kNames, kValues);
    const char* const choices[] = {"First", "Second", "Third", nullptr};
    int ended = -2;
    int endings = 0;
    // Each begin opens a drop-down of choices and returns 1, so the list's own Edit never shows.
    // Each end records endComboEdit's result and counts the ending.
    dialog.onBeginEdit = [&](const NMLVDISPINFOA*) {
        dialog.list->beginComboEdit(0, choices);
        return 1;
    };
    dialog.onEndEdit = [&](const NMLVDISPINFOA*) {
        ended = dialog.list->endComboEdit();
        ++endings;
    };
    HWND list = dialog.list->getWindow();
    // The drop-down is found as a child of the list under kListViewComboId.
    const auto combo = [&] { return GetDlgItem(list, kListViewComboId); };
    const auto startEdit = [&] {
        dialog.click(1, 1);
        dialog.editLabel(1);
        EXPECT_TRUE(guitest::pumpPosted());
    };

    // With no drop-down open, endComboEdit returns -1.
    EXPECT_EQ(dialog.list->endComboEdit(), -1);

    // Pick the second item with the keyboard.
    startEdit();
    ASSERT_NE(combo(), nullptr);
    EXPECT_TRUE(IsWindowUnicode(combo()));
    EXPECT_EQ(GetFocus(), combo());
    EXPECT_EQ(dialog.findChild("Edit"), nullptr);
    // Down moves to index 1 and Enter ends the edit. The cell takes "Second", and exactly one
    // ending is counted.
    SendMessageA(combo(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(combo(), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(guitest::pumpUntil([&] { return combo() == nullptr; }));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(endings, 1);
    EXPECT_STREQ(dialog.list->getCellText(1, 1), "Second");
    EXPECT_LE(countPaintsFor(300), 3);

    // Escape keeps the cell.
    startEdit();
    ASSERT_NE(combo(), nullptr);
    SendMessageA(combo(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(combo(), WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(guitest::pumpUntil([&] { return combo() == nullptr; }));
    // Escape ends with 0 and leaves "Second" in place.
    EXPECT_EQ(ended, 0);
    EXPECT_STREQ(dialog.list->getCellText(1, 1), "Second");

    // So does leaving the drop-down.
    startEdit();
    ASSERT_NE(combo(), nullptr);
    // Moving focus to the companion closes the drop-down. That makes three endings, one for each
    // edit.
    SetFocus(GetDlgItem(dialog.window, listview_test::kCompanionId));
    ASSERT_TRUE(guitest::pumpUntil([&] { return combo() == nullptr; }));
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(endings, 3);
    EXPECT_STREQ(dialog.list->getCellText(1, 1), "Second");
    EXPECT_TRUE(invalidatedAfterChange(*dialog.list, 1));
    EXPECT_LE(countPaintsFor(300), 3);

    // beginComboEdit returns 0 for -1 and for a choice list that holds nothing.
    EXPECT_EQ(dialog.list->beginComboEdit(-1, choices), 0);
    const char* const none[] = {nullptr};
    EXPECT_EQ(dialog.list->beginComboEdit(0, none), 0);
}

TEST(qelListView, CompanionShowsTheSelectedValue) {
    Dialog dialog;
    dialog.list->fill(kHeaders, kNames, kValues);
    // The flags are read per row: only row 1 is marked, so only there does the companion get
    // ES_READONLY. It always shows the selected row's value.
    const char flags[] = {0, 1, 0};
    dialog.companionId = listview_test::kCompanionId;
    dialog.readOnlyFlags = flags;
    HWND companion = GetDlgItem(dialog.window, listview_test::kCompanionId);
    dialog.list->selectRow(1, false);
    char text[64] = "";
    GetWindowTextA(companion, text, sizeof text);
    EXPECT_STREQ(text, "abc");
    EXPECT_NE(GetWindowLongA(companion, GWL_STYLE) & ES_READONLY, 0);
    dialog.list->selectRow(2, false);
    GetWindowTextA(companion, text, sizeof text);
    EXPECT_STREQ(text, "3.5");
    EXPECT_EQ(GetWindowLongA(companion, GWL_STYLE) & ES_READONLY, 0);
}

TEST(qelListBox, TablesAreCopiedIntoFixedSlots) {
    // A 100-character name is stored cut to 80 characters. The copied table still ends in nullptr,
    // and the flags start at 0. A box built without tables reports nullptr and a count of 0.
    const std::string longName(100, 'n');
    const char* const first[] = {"one", longName.c_str(), nullptr};
    const char* const second[] = {"x", nullptr};
    qelListBox box(nullptr, 1, first, second);
    ASSERT_EQ(box.getFirstCount(), 2);
    EXPECT_STREQ(box.getFirstStrings()[0], "one");
    EXPECT_EQ(std::strlen(box.getFirstStrings()[1]), 80u);
    EXPECT_EQ(box.getFirstStrings()[2], nullptr);
    EXPECT_EQ(box.getSecondCount(), 1);
    EXPECT_STREQ(box.getSecondStrings()[0], "x");
    EXPECT_EQ(box.getFlags()[0], 0);
    EXPECT_EQ(box.getFlags()[1], 0);

    qelListBox empty(nullptr, 1);
    EXPECT_EQ(empty.getFirstStrings(), nullptr);
    EXPECT_EQ(empty.getFirstCount(), 0);
}
