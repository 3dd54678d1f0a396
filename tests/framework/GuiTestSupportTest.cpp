// The test helpers themselves: if they fail, every GUI test that leans on them is meaningless.
#include <windows.h>

#include <commdlg.h>
#include <gtest/gtest.h>

#include <vector>

#include "framework/GuiTestSupport.h"

namespace {

TEST(DialogAnswerer, ReadsTaskModalBoxesAndClicksTheChosenButton) {
    guitest::DialogAnswerer answerer;
    EXPECT_EQ(MessageBoxA(nullptr, "First text", "First", MB_TASKMODAL | MB_ICONWARNING), IDOK);
    answerer.setAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "Second text", "Second", MB_TASKMODAL | MB_OKCANCEL), IDCANCEL);
    answerer.setAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Third text", "Third", MB_TASKMODAL | MB_YESNO), IDNO);
    ASSERT_EQ(answerer.boxes().size(), 3u);
    EXPECT_EQ(answerer.boxes()[0].caption, "First");
    EXPECT_EQ(answerer.boxes()[0].text, "First text");
    EXPECT_EQ(answerer.boxes()[2].caption, "Third");
    EXPECT_EQ(answerer.boxes()[2].text, "Third text");
    EXPECT_EQ(answerer.cancelledDialogs(), 0);
}

TEST(DialogAnswerer, CancelsAFileDialogWithoutCallingItAMessageBox) {
    guitest::DialogAnswerer answerer;
    char file[MAX_PATH] = {};
    OPENFILENAMEA record = {};
    record.lStructSize = sizeof(record);
    record.lpstrFilter = "Text File (*.txt)\0*.txt\0";
    record.lpstrFile = file;
    record.nMaxFile = MAX_PATH;
    record.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    EXPECT_FALSE(GetOpenFileNameA(&record));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(answerer.cancelledDialogs(), 1);
    EXPECT_TRUE(answerer.boxes().empty());
}

// A request of the kind the file dialogs make: to write or to read, a title, "txt" files.
FileNameRequest request(bool save, const char* title) {
    FileNameRequest r;
    r.save = save;
    r.title = title;
    r.extension = "txt";
    return r;
}

TEST(FileNameAnswers, AnswersInOrderThenActsAsCancelled) {
    guitest::FileNameAnswers answers({std::string("a.txt"), std::nullopt});
    std::optional<std::string> answer;
    ASSERT_TRUE(provideFileName(request(false, "Open"), answer));
    EXPECT_EQ(answer, std::optional<std::string>("a.txt"));
    ASSERT_TRUE(provideFileName(request(true, "Save"), answer));
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(provideFileName(request(true, "Again"), answer));
    EXPECT_FALSE(answer.has_value());
    ASSERT_EQ(answers.requests().size(), 3u);
    EXPECT_TRUE(answers.requests()[1].save);
    EXPECT_EQ(answers.requests()[2].title, "Again");
}

TEST(FileNameAnswers, WithoutAnswersTheDialogsAreBack) {
    { guitest::FileNameAnswers answers; }
    std::optional<std::string> answer;
    EXPECT_FALSE(provideFileName(request(false, "Open"), answer));
}

TEST(PumpUntil, ReturnsWhenTheConditionHoldsAndGivesUpAfterTheTimeout) {
    bool posted = false;
    HWND window = CreateWindowExA(0, "Static", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetTimer(window, 1, 10, [](HWND w, UINT, UINT_PTR id, DWORD) {
        KillTimer(w, id);
        SetWindowTextA(w, "fired");
    });
    EXPECT_TRUE(guitest::pumpUntil([&] { return guitest::windowText(window) == "fired"; }));
    // The bound is the pump's own, which a busy machine can only lengthen.
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(guitest::pumpUntil([&] { return posted; }, 200));
    EXPECT_GE(GetTickCount64() - start, 190u);
    DestroyWindow(window);
}

// A burst of queued messages that moves a state through a value it holds for one message only: the
// pump that asks after every message stops there, with the rest of the burst still queued.
TEST(PumpUntilAfterAnyMessage, StopsAtAStateThatABurstOfMessagesPassesThrough) {
    static int lastSeen = 0;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = [](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_APP) {
            lastSeen = static_cast<int>(wParam);
            return 0;
        }
        return DefWindowProcA(w, message, wParam, lParam);
    };
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PumpBurstTestWindow";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    const auto postBurst = [&] {
        lastSeen = 0;
        for (WPARAM value = 1; value <= 3; ++value) PostMessageA(window, WM_APP, value, 0);
    };

    postBurst();
    EXPECT_FALSE(guitest::pumpUntil([&] { return lastSeen == 2; }, 100));
    EXPECT_EQ(lastSeen, 3);

    postBurst();
    EXPECT_TRUE(guitest::pumpUntilAfterAnyMessage([&] { return lastSeen == 2; }));
    MSG rest;
    ASSERT_TRUE(PeekMessageA(&rest, window, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(rest.wParam, 3u);

    // It gives up after the timeout as the other pump does (a bound that load can only lengthen).
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(guitest::pumpUntilAfterAnyMessage([&] { return lastSeen == 4; }, 200));
    EXPECT_GE(GetTickCount64() - start, 190u);
    DestroyWindow(window);
    UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
}

// What was posted before the marker is handled, and so is what a handler posts meanwhile and a paint
// that was due; a modal loop that runs meanwhile hands the marker on.
TEST(PumpPosted, HandlesWhatWasPostedBeforeIt) {
    static std::vector<WPARAM> seen;
    static int paints = 0;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = [](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_APP) {
            seen.push_back(wParam);
            // A box in the middle of the messages: its own loop takes what follows.
            if (wParam == 2) MessageBoxA(w, "Between the messages", "Box", MB_OK);
            // The last one posts another, which queues behind the marker.
            if (wParam == 3) PostMessageA(w, WM_APP, 4, 0);
            return 0;
        }
        if (message == WM_PAINT) {
            ++paints;
            ValidateRect(w, nullptr);
            return 0;
        }
        return DefWindowProcA(w, message, wParam, lParam);
    };
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PumpPostedTestWindow";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    guitest::DialogAnswerer answerer;
    EXPECT_TRUE(guitest::pumpPosted());
    seen.clear();
    paints = 0;
    for (WPARAM value = 1; value <= 3; ++value) PostMessageA(window, WM_APP, value, 0);
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2, 3, 4}));
    EXPECT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(paints, 1);
    DestroyWindow(window);
    UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace
