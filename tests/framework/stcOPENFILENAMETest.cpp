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

namespace {

// A record with buffers of `size` bytes, as the dialogs' callers give them.
struct AnswerRecord : OPENFILENAMEA {
    explicit AnswerRecord(DWORD size = MAX_PATH) : OPENFILENAMEA(), file(size, 'x'), title(size, 'x') {
        file[0] = title[0] = '\0';
        lStructSize = sizeof(OPENFILENAMEA);
        lpstrFile = &file[0];
        nMaxFile = size;
        lpstrFileTitle = &title[0];
        nMaxFileTitle = size;
    }
    std::string file;
    std::string title;
};

// The wide dialog's answer is split where the dialog split it, in its wide form, and each part
// converted in the code page: a letter whose second byte is the backslash (表 is 95 5C in code page 932)
// stays whole, and a letter that the code page cannot hold becomes '?', never a look-alike (alpha is
// no "a", fullwidth "ｄａｔａ" no "data", the program's own folder).
TEST(FileDialogAnswer, TheWideAnswerIsSplitBeforeItIsConverted) {
    const struct {
        unsigned codePage;
        const wchar_t* answer;
        const char* file;
        const char* title;
        std::size_t extension;  // where the extension starts in `file`
    } cases[] = {
        {932, L"C:\\\u8868\u793a\\run.sim", "C:\\\x95\x5c\x8e\xa6\\run.sim", "run.sim", 12},
        {932, L"C:\\\u8868\u793a\u8868\\\u8868.sim", "C:\\\x95\x5c\x8e\xa6\x95\x5c\\\x95\x5c.sim",
         "\x95\x5c.sim", 13},
        {932, L"C:\\\u8868\u793a\\run", "C:\\\x95\x5c\x8e\xa6\\run", "run", 11},
        {1252, L"C:\\\u20acuro \u0160ample\\set.sim",
         "C:\\\x80uro \x8a"
         "ample\\set.sim",
         "set.sim", 19},
        {1252, L"C:\\\u03b1\u03b2\\run.sim", "C:\\??\\run.sim", "run.sim", 10},
        {1252, L"C:\\\uff44\uff41\uff54\uff41\\set.sim", "C:\\????\\set.sim", "set.sim", 12},
        {CP_UTF8, L"C:\\\u0394\u03b5\\\u8868.sim", "C:\\\xce\x94\xce\xb5\\\xe8\xa1\xa8.sim",
         "\xe8\xa1\xa8.sim", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::wstring answer = c.answer;
        AnswerRecord record;
        ASSERT_TRUE(recordWideAnswer(record, answer, answer.find_last_of(L'\\') + 1, c.codePage));
        EXPECT_STREQ(record.lpstrFile, c.file);
        EXPECT_STREQ(record.lpstrFileTitle, c.title);
        EXPECT_EQ(record.nFileOffset, std::strlen(c.file) - std::strlen(c.title));
        EXPECT_EQ(record.nFileExtension, c.extension);
    }
    // An answer that does not fit the record as a name is refused whole, never cut.
    AnswerRecord small(8);
    EXPECT_FALSE(recordWideAnswer(small, L"C:\\\u8868\\a.sim", 4, CP_UTF8));
    EXPECT_STREQ(small.lpstrFile, "");
    EXPECT_TRUE(recordWideAnswer(small, L"C:\\\u8868\\a", 4, 932));
    EXPECT_STREQ(small.lpstrFile, "C:\\\x95\x5c\\a");
}

// A name split in the framework is split in its wide form, in its code page: in 932 no letter's second
// byte 0x5C is a separator, in 1252 and UTF-8 every backslash is one. Bytes that are no text of the
// code page (Latin-1 in UTF-8) leave the name whole rather than cut it.
TEST(FileDialogAnswer, NarrowNamesAreSplitBetweenLetters) {
    const struct {
        unsigned codePage;
        const char* path;
        const char* directory;
    } cases[] = {
        {932, "\x95\x5c\x8e\xa6\\run.sim", "\x95\x5c\x8e\xa6\\"},
        {932, "C:\\data\\\x95\x5c\x8e\xa6\x95\x5c", "C:\\data\\"},
        {932, "\x83\x5c\x83\x74\x83\x67", ""},
        {1252,
         "C:\\\x80uro\\\x8a"
         "ample",
         "C:\\\x80uro\\"},
        {CP_UTF8, "C:\\\xe8\xa1\xa8\xe7\xa4\xba\\run.sim", "C:\\\xe8\xa1\xa8\xe7\xa4\xba\\"},
        {CP_UTF8, "C:\\caf\xe9\\run.sim", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char out[MAX_PATH];
        ASSERT_EQ(out, splitPathDirectory(c.path, out, sizeof out, c.codePage));
        EXPECT_STREQ(out, c.directory);
        ASSERT_EQ(out, splitPathFileTitle(c.path, out, sizeof out, c.codePage));
        EXPECT_STREQ(out, c.path + std::strlen(c.directory));
    }
}

}  // namespace
