#include <windows.h>

#include <commdlg.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/FileNameProvider.h"
#include "framework/GuiTestSupport.h"
#include "framework/stcOPENFILENAME.h"

namespace {

TEST(PathSplit, DirectoryAndTitleOfAPath) {
    struct Case {
        const char* path;
        const char* directory;
        const char* title;
    };
    const Case cases[] = {
        {"C:\\data\\run.sim", "C:\\data\\", "run.sim"},
        {"run.sim", "", "run.sim"},
        {"C:run.sim", "C:", "run.sim"},
        {"Z:/home/user/spectrum.txt", "Z:/home/user/", "spectrum.txt"},
        {"C:\\data\\", "C:\\data\\", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char out[MAX_PATH];
        ASSERT_EQ(out, splitPathDirectory(c.path, out));
        EXPECT_STREQ(c.directory, out);
        ASSERT_EQ(out, splitPathFileTitle(c.path, out));
        EXPECT_STREQ(c.title, out);
    }
    char out[MAX_PATH];
    EXPECT_EQ(nullptr, splitPathDirectory(nullptr, out));
    EXPECT_EQ(nullptr, splitPathFileTitle("a.txt", nullptr));
    // A part longer than the output gives none and an empty output, never a cut path.
    const std::string deep = "C:\\" + std::string(300, 'd') + "\\a.txt";
    EXPECT_EQ(nullptr, splitPathDirectory(deep.c_str(), out));
    EXPECT_STREQ("", out);
}

TEST(FileDialogRecord, FileTitleJoinsTheFolderAndTheName) {
    struct Case {
        const char* directory;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\data\\", "C:\\data\\run.sim"},
        {"C:\\data", "C:\\data\\run.sim"},
        {"", "run.sim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        stcOPENFILENAME record;
        record.initialize(nullptr, 1, "Any File (*.*)\0*.*\0", "Select File", "sim",
                          stcOPENFILENAME::kDefaultFlags, "C:\\data\\run.sim");
        EXPECT_STREQ("C:\\data\\", record.getDirectory(nullptr));
        EXPECT_STREQ("run.sim", record.getFileTitle(nullptr));
        std::strcpy(record.getDirectory(nullptr), c.directory);
        char path[MAX_PATH];
        EXPECT_STREQ(c.expected, record.getFileTitle(path));
    }
}

TEST(FileDialogRecord, DefaultsAndAnInitialFileWithoutFolder) {
    stcOPENFILENAME record;
    EXPECT_EQ(152u, record.lStructSize);
    EXPECT_EQ(0x1808u, record.Flags);
    EXPECT_STREQ("txt", record.lpstrDefExt);
    EXPECT_STREQ("Select File", record.lpstrTitle);
    EXPECT_EQ(1u, record.nFilterIndex);
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    EXPECT_STREQ(current, record.getDirectory(nullptr));

    record.initialize(nullptr, 2, "Any File (*.*)\0*.*\0", "Pick", "txt", 0, "result.txt");
    EXPECT_STREQ("", record.getDirectory(nullptr));
    EXPECT_STREQ("result.txt", record.lpstrFile);
    EXPECT_EQ(2u, record.nFilterIndex);
}

TEST(FileDialogRecord, CancelledDialogShowsNoBoxAndKeepsTheRecord) {
    guitest::DialogAnswerer answerer;
    stcOPENFILENAME record;
    record.initialize(nullptr, 1, "Text File (*.txt)\0*.txt\0", "Framework Test Open", "txt",
                      stcOPENFILENAME::kDefaultFlags, "C:\\windows\\win.ini");
    EXPECT_FALSE(record.chooseOpenFile(nullptr));
    EXPECT_EQ(1, answerer.cancelledDialogs());
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_STREQ("C:\\windows\\", record.getDirectory(nullptr));
    EXPECT_STREQ("win.ini", record.getFileTitle(nullptr));
    EXPECT_STREQ("win.ini", record.lpstrFile);
}

TEST(FileDialogRecord, KnownFailureShowsItsTextInTheErrorBox) {
    guitest::DialogAnswerer answerer;
    OPENFILENAMEA broken = {};
    broken.lStructSize = 12;  // no version of the structure has this size
    ASSERT_FALSE(runFileDialog(broken, false));
    ASSERT_EQ(static_cast<DWORD>(CDERR_STRUCTSIZE), CommDlgExtendedError());
    showFileDialogError(nullptr);
    ASSERT_EQ(1u, answerer.boxes().size());
    EXPECT_EQ("OpenFileName Error", answerer.boxes()[0].caption);
    EXPECT_EQ(getFileDialogErrorText(CDERR_STRUCTSIZE), answerer.boxes()[0].text);
    EXPECT_EQ(nullptr, getFileDialogErrorText(0));
    EXPECT_EQ(nullptr, getFileDialogErrorText(0x3004));
    EXPECT_STREQ("The dialog box could not be created.", getFileDialogErrorText(CDERR_DIALOGFAILURE));
}

// A common dialog's failure stays readable (CommDlgExtendedError) until the next dialog; an answer
// of the tests' provider must not show that older error, or the stray box waits for a click forever.
TEST(FileDialogRecord, ProviderAnswersAfterAFailedDialogShowNoOlderError) {
    guitest::DialogAnswerer answerer;
    OPENFILENAMEA broken = {};
    broken.lStructSize = 12;
    ASSERT_FALSE(runFileDialog(broken, false));
    ASSERT_EQ(static_cast<DWORD>(CDERR_STRUCTSIZE), CommDlgExtendedError());

    guitest::FileNameAnswers answers({std::nullopt, std::string("C:\\results\\run.txt")});
    stcOPENFILENAME record;
    record.initialize(nullptr, 1, "Text File (*.txt)\0*.txt\0", "Framework Test Open", "txt",
                      stcOPENFILENAME::kDefaultFlags, "C:\\windows\\win.ini");
    EXPECT_FALSE(record.chooseOpenFile(nullptr));
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_STREQ("win.ini", record.lpstrFile);
    ASSERT_TRUE(record.chooseSaveFile(nullptr));
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_STREQ("C:\\results\\", record.getDirectory(nullptr));
    EXPECT_STREQ("run.txt", record.lpstrFile);
    ASSERT_EQ(answers.requests().size(), 2u);
    EXPECT_EQ(answers.requests()[0].initialDirectory, "C:\\windows\\");
    EXPECT_TRUE(answers.requests()[1].save);
}

}  // namespace
