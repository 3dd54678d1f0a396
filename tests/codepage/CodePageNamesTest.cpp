// The engine's names where the system ignores the graphical program's UTF-8 code page (Windows 10
// before version 1903): this executable has no manifest, so it runs in the code page of its locale,
// and tests/run_gui_tests.sh runs it under Wine's default locale (code page 1252), a Japanese (932)
// and a Russian one (1251). What takes a code page is tested in each of them; what needs the process's
// own code page tests the letters that code page holds.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Platform.h"
#include "TestFiles.h"
#include "options/OutputFile.h"
#include "options/RunLock.h"
#include "options/SimulationOptions.h"
#include "options/SimulationParameters.h"
#include "options/SimulationParametersOptions.h"
#include "options/Version.h"

namespace {

// Names of several languages, with a backslash where a base name separates its folder. Japanese
// letters whose second byte in code page 932 is 0x5C (表 = 95 5C, ソ = 83 5C), and letters of 1252
// that Latin-1 lacks (€ = 80, Š = 8A, Œ = 8C, ™ = 99, „ = 84).
const std::wstring kLetters[] = {
    L"\u8868\u793a\u8868",                        // 表示表
    L"\u30bd\u30d5\u30c8\u80fd",                  // ソフト能
    L"\u20acuro \u0160ample \u0152\u2122\u201e",  // €uro Šample Œ™„
    L"\u0414\u0430\u043d\u043d\u044b\u0435",      // Данные
    L"caf\u00e9",                                 // café
};

// `wide` in the process's code page; false when the code page cannot hold it exactly.
bool inProcessCodePage(const std::wstring& wide, std::string& name) {
    bool exact = false;
    name = platform::nameFromWide(wide, CP_ACP, &exact);
    return exact;
}

std::string utf8(const std::wstring& wide) {
    return platform::nameFromWide(wide, CP_UTF8);
}

std::string shown(const std::string& bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
        text += ' ';
    }
    return text;
}

// An ASCII name with '/' for '\\'.
std::string slashed(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string nameOf(const TestFolder& folder) {
    return platform::nameFromPath(folder.path());
}

std::string readBytes(const std::string& name) {
    std::ifstream file(platform::pathFromName(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& name, const std::string& bytes) {
    std::ofstream file(platform::pathFromName(name), std::ios::binary);
    file << bytes;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(platform::pathFromName(folder)))
        names.insert(platform::nameFromPath(entry.path().filename()));
    return names;
}

}  // namespace

// Without the manifest the program's code page is its locale's, and the user's own is the same one:
// a set written by an earlier version is in it.
TEST(CodePage, TheProcessRunsInItsLocalesCodePage) {
    const UINT codePage = GetACP();
    EXPECT_NE(codePage, static_cast<UINT>(CP_UTF8));
    EXPECT_EQ(platform::userAnsiCodePage(), codePage);
    EXPECT_FALSE(platform::textIsUtf8());
    std::cout << "code page " << codePage << '\n';
}

// Each letter of a code page turns into its wide form and back, byte for byte, in any process.
TEST(CodePage, ANameOfTheCodePageConvertsBothWays) {
    const struct {
        unsigned codePage;
        std::string name;
        std::wstring wide;
    } cases[] = {
        {1252, "caf\xe9", L"caf\u00e9"},
        {1252,
         "\x80uro \x8a"
         "ample \x8c\x99\x84",
         L"\u20acuro \u0160ample \u0152\u2122\u201e"},
        {932, "\x95\x5c\x8e\xa6\x95\x5c", L"\u8868\u793a\u8868"},
        {932, "\x83\x5c\x83\x74\x83\x67\x94\x5c", L"\u30bd\u30d5\u30c8\u80fd"},
        {1251, "\xc4\xe0\xed\xed\xfb\xe5", L"\u0414\u0430\u043d\u043d\u044b\u0435"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + ": " + shown(c.name));
        EXPECT_EQ(platform::wideFromName(c.name, c.codePage), c.wide);
        bool exact = false;
        EXPECT_EQ(platform::nameFromWide(c.wide, c.codePage, &exact), c.name);
        EXPECT_TRUE(exact);
        if (c.codePage != GetACP()) continue;
        EXPECT_EQ(platform::nameFromPath(platform::pathFromName(c.name)), c.name);
        EXPECT_EQ(platform::pathFromName(c.name).native(), c.wide);
        EXPECT_FALSE(platform::holdsUnusableLetters(c.name));
    }
}

// A letter that a code page cannot hold becomes '?', which no file name holds, and never a look-alike
// ("best fit" would lead to another folder: αβ to aß, café to cafe, ｄａｔａ to data).
TEST(CodePage, ALetterTheCodePageCannotHoldIsAQuestionMarkNeverALookAlike) {
    const struct {
        unsigned codePage;
        std::wstring wide;
        std::string name;
        std::string lookAlike;
    } cases[] = {
        {1252, L"\u03b1\u03b2", "??", "a\xdf"},
        {1252, L"\uff44\uff41\uff54\uff41", "????", "data"},
        {1252, L"\u03b1-Fe\\run", "?-Fe\\run", "a-Fe\\run"},
        {1251, L"caf\u00e9", "caf?", "cafe"},
        {932, L"caf\u00e9", "caf?", "cafe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + ": " + c.name);
        bool exact = true;
        const std::string name = platform::nameFromWide(c.wide, c.codePage, &exact);
        EXPECT_EQ(name, c.name);
        EXPECT_NE(name, c.lookAlike);
        EXPECT_FALSE(exact);
        EXPECT_TRUE(platform::holdsUnusableLetters(name));
    }
}

// A lone half of a surrogate pair (a wide name, or a typed text, may hold one) is no letter of any code
// page, UTF-8 included: it becomes '?' as well, never UTF-8's stand-in U+FFFD, which a name may hold.
// A whole pair is one letter.
TEST(CodePage, ALoneHalfOfASurrogatePairIsAQuestionMark) {
    const struct {
        std::wstring wide;
        std::string name;
    } cases[] = {
        {L"a\xd800z", "a?z"},
        {L"a\xdc00z", "a?z"},
        {L"run\xd835", "run?"},
        {L"\xdefc\xd835", "??"},
    };
    for (const unsigned codePage : {1252u, 932u, 1251u, static_cast<unsigned>(CP_UTF8)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(codePage) + ": " + c.name);
            bool exact = true;
            const std::string name = platform::nameFromWide(c.wide, codePage, &exact);
            EXPECT_EQ(name, c.name) << shown(name);
            EXPECT_FALSE(exact);
        }
    }
    bool exact = false;
    EXPECT_EQ(platform::nameFromWide(L"x\xd835\xdefc", CP_UTF8, &exact), "x\xf0\x9d\x9b\xbc");
    EXPECT_TRUE(exact);
}

// A backslash turns into '/' letter by letter: in code page 932 it is also the second byte of 表 and
// ソ, which stay whole.
TEST(CodePage, BackslashesTurnIntoSlashesLetterByLetter) {
    const struct {
        unsigned codePage;
        std::string name;
        std::string slashed;
    } cases[] = {
        {932, "\x95\x5c\x8e\xa6\\run", "\x95\x5c\x8e\xa6/run"},
        {932, "\x95\x5c\x8e\xa6\x95\x5c\\\x83\x5c\\r", "\x95\x5c\x8e\xa6\x95\x5c/\x83\x5c/r"},
        {932, "\x95\x5c\x8e\xa6\x95\x5c", "\x95\x5c\x8e\xa6\x95\x5c"},
        {1252, "\x80uro\\run", "\x80uro/run"},
        {1251, "\xc4\xe0\\\xed", "\xc4\xe0/\xed"},
        {1252, "plain\\sub\\run", "plain/sub/run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + ": " + shown(c.name));
        EXPECT_EQ(platform::withForwardSlashes(c.name, c.codePage), c.slashed);
    }
}

// A base name keeps every letter of the process's code page: "表示\run" under code page 932 is the
// folder 表示 and the name run, not a folder cut inside 表.
TEST(CodePage, ABaseNameKeepsItsLettersWhole) {
    int tried = 0;
    for (const std::wstring& letters : kLetters) {
        std::string name;
        if (!inProcessCodePage(letters + L"\\sub\\run.txt", name)) continue;
        std::string folder;
        ASSERT_TRUE(inProcessCodePage(letters, folder));
        SCOPED_TRACE(shown(name));
        ++tried;
        SimulationParameters p;
        p.storeBaseFilename(name);
        EXPECT_EQ(p.getBaseFilename(), folder + "/sub/run");
        EXPECT_TRUE(SimulationParameters::endsInFileName(p.getBaseFilename()));
        EXPECT_EQ(platform::fileNameOfName(p.getBaseFilename()), "run");
        EXPECT_EQ(platform::folderOfName(p.getBaseFilename()), folder + "/sub");
        EXPECT_EQ(platform::folderOfName(folder + "\\run.sim"), folder);
        EXPECT_EQ(platform::fileNameOfName(folder), folder);
        EXPECT_EQ(platform::fileNameOfName(folder + "\\"), "");
    }
    EXPECT_GE(tried, 1);
}

// The text of a set's names: UTF-8, whatever code page wrote or reads it. Without the manifest a
// UTF-8 name is read into the program's code page (a letter it cannot hold as '?') and other text is
// the code page's own (an earlier version's set); with it, other text is read in the user's code page.
TEST(CodePage, NamesInASetsFilesAreUtf8) {
    const struct {
        const char* why;
        std::string text;
        unsigned codePage;
        unsigned userCodePage;
        std::string name;
    } reads[] = {
        {"plain", "run.sam", 1252, 1252, "run.sam"},
        {"UTF-8 under 1252", utf8(L"caf\u00e9.sam"), 1252, 1252, "caf\xe9.sam"},
        {"UTF-8 under 1252", utf8(L"\u20acuro \u0160ample"), 1252, 1252,
         "\x80uro \x8a"
         "ample"},
        {"UTF-8 under 932", utf8(L"\u8868\u793a\\run"), 932, 932, "\x95\x5c\x8e\xa6\\run"},
        {"UTF-8 under 1251", utf8(L"\u0414\u0430\u043d"), 1251, 1251, "\xc4\xe0\xed"},
        {"UTF-8 that 1252 cannot hold", utf8(L"\u03b1\u03b2"), 1252, 1252, "??"},
        {"UTF-8 that 932 cannot hold", utf8(L"caf\u00e9"), 932, 932, "caf?"},
        {"an earlier set in 1252", "caf\xe9.sam", 1252, 1252, "caf\xe9.sam"},
        {"an earlier set in 1252", "\x80uro", 1252, 1252, "\x80uro"},
        {"an earlier set in 932", "\x95\x5c\x8e\xa6\\run", 932, 932, "\x95\x5c\x8e\xa6\\run"},
        {"UTF-8 with the manifest", utf8(L"\u03b1\u03b2"), CP_UTF8, 1252, utf8(L"\u03b1\u03b2")},
        {"an earlier set in 1252 with the manifest", "caf\xe9", CP_UTF8, 1252, utf8(L"caf\u00e9")},
        {"an earlier set in 932 with the manifest", "\x95\x5c\x8e\xa6\\run", CP_UTF8, 932,
         utf8(L"\u8868\u793a\\run")},
        {"an earlier set in 1251 with the manifest", "\xc4\xe0\xed", CP_UTF8, 1251,
         utf8(L"\u0414\u0430\u043d")},
        {"no text of the user's code page", "\x81", CP_UTF8, 932, "\x81"},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::string(r.why) + ": " + shown(r.text));
        EXPECT_EQ(platform::nameFromFileText(r.text, r.codePage, r.userCodePage), r.name);
    }
    EXPECT_NE(platform::nameFromFileText(utf8(L"\u03b1\u03b2"), 1252, 1252), "a\xdf");

    const struct {
        std::string name;
        unsigned codePage;
        std::string text;
    } writes[] = {
        {"run.sam", 1252, "run.sam"},
        {"caf\xe9", 1252, utf8(L"caf\u00e9")},
        {"\x80uro \x8a", 1252, utf8(L"\u20acuro \u0160")},
        {"\x95\x5c\x8e\xa6\\run", 932, utf8(L"\u8868\u793a\\run")},
        {"\xc4\xe0\xed", 1251, utf8(L"\u0414\u0430\u043d")},
        {utf8(L"\u03b1\u03b2"), CP_UTF8, utf8(L"\u03b1\u03b2")},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(std::to_string(w.codePage) + ": " + shown(w.name));
        EXPECT_EQ(platform::fileTextFromName(w.name, w.codePage), w.text);
        EXPECT_EQ(platform::nameFromFileText(w.text, w.codePage, w.codePage), w.name);
    }
}

// A simulation file and a parameter file written here hold their names in UTF-8, and read back; a set
// of an earlier version, in this code page, reads too; and a UTF-8 set of another computer reads into
// this code page's letters, a letter this code page cannot hold refused.
TEST(CodePage, ASetsNamesReadAndWriteInUtf8) {
    int tried = 0;
    TestFolder folder;
    const std::string where = nameOf(folder);
    for (const std::wstring& letters : kLetters) {
        std::string name;
        if (!inProcessCodePage(letters, name)) continue;
        SCOPED_TRACE(shown(name));
        ++tried;
        const std::string text = utf8(letters);

        SimulationOptions written(currentProgramVersion);
        written.setSpecimenFilename(name + ".sam");
        written.setParametersFilename(name + ".par");
        written.write(platform::pathFromName(where + "\\set.sim"));
        ASSERT_TRUE(written.isFileOk());
        const std::string sim = readBytes(where + "\\set.sim");
        EXPECT_NE(sim.find("specimen=" + text + ".sam\n"), std::string::npos) << sim;
        EXPECT_NE(sim.find("parameters=" + text + ".par\n"), std::string::npos) << sim;
        SimulationOptions read(currentProgramVersion);
        read.read(platform::pathFromName(where + "\\set.sim"));
        ASSERT_TRUE(read.isFileOk());
        EXPECT_EQ(read.getSpecimenFilename(), name + ".sam");
        EXPECT_EQ(read.getSpecimenFilepath(), where + "\\" + name + ".sam");

        // The earlier version wrote the code page's bytes.
        writeBytes(where + "\\old.sim", "Version=1.7.1\nspecimen=" + name + ".sam\n");
        SimulationOptions old(currentProgramVersion);
        old.read(platform::pathFromName(where + "\\old.sim"));
        ASSERT_TRUE(old.isFileOk());
        EXPECT_EQ(old.getSpecimenFilename(), name + ".sam");

        // A parameter file of another computer: "<letters>\run2" in UTF-8, its folder made whole.
        SimulationParameters parameters;
        SimulationParametersOptions options(currentProgramVersion);
        options.setSimulationParameters(&parameters);
        writeBytes(where + "\\set.par", "Version=1.7.1\nBaseFileName=" + where + "\\" + text + "\\run2\n");
        options.read(platform::pathFromName(where + "\\set.par"));
        ASSERT_TRUE(options.isFileOk());
        EXPECT_EQ(parameters.getBaseFilename(), slashed(where) + "/" + name + "/run2");
        EXPECT_EQ(namesIn(where).count(name), 1u);
        options.write(platform::pathFromName(where + "\\again.par"));
        ASSERT_TRUE(options.isFileOk());
        EXPECT_NE(readBytes(where + "\\again.par")
                      .find("\nBaseFileName=" + slashed(where) + "/" + text + "/run2\n"),
                  std::string::npos);
    }
    EXPECT_GE(tried, 1);

    // Letters that this code page cannot hold ("αβ" under 1252; 932 holds Greek, none of the three
    // Hebrew) are '?', which the readers refuse, never a look-alike ("aß").
    int refused = 0;
    for (const std::wstring& letters : {std::wstring(L"\u03b1\u03b2"), std::wstring(L"\u05d0\u05d1")}) {
        std::string name;
        if (inProcessCodePage(letters, name)) continue;
        SCOPED_TRACE(utf8(letters));
        ++refused;
        writeBytes(where + "\\distant.sim", "Version=1.7.1\nspecimen=" + utf8(letters) + ".sam\n");
        SimulationOptions distant(currentProgramVersion);
        distant.read(platform::pathFromName(where + "\\distant.sim"));
        ASSERT_TRUE(distant.isFileOk());
        EXPECT_EQ(distant.getSpecimenFilename(), "??.sam");
        EXPECT_TRUE(platform::holdsUnusableLetters(distant.getSpecimenFilepath()));
    }
    EXPECT_GE(refused, 1);
}

// In a folder of the code page's letters, a run takes its lock, tries the folder, writes a result and
// sweeps an ended run's temporaries, and leaves nothing behind but its result: the folder is no link,
// and its files are its own. Under code page 932 the folder is 表示表, whose name ends in a byte 5C.
TEST(CodePage, ARunWorksInAFolderOfTheCodePagesLetters) {
    std::string letters;
    bool found = false;
    for (const std::wstring& wide : kLetters)
        if ((found = inProcessCodePage(wide, letters))) break;
    ASSERT_TRUE(found);
    SCOPED_TRACE(shown(letters));
    TestFolder root;
    const std::string folder = nameOf(root) + "\\" + letters;
    const std::string base = folder + "\\run";
    {
        RunLock lock;
        const FileStatus locked = lock.acquire(base);
        ASSERT_TRUE(locked.ok()) << locked.message();
        EXPECT_TRUE(prepareResultFolder(base, base + "_SpectraSpecimen.csv").ok());
        OutputFile result;
        ASSERT_TRUE(result.open(base + "_SpectraSpecimen.csv", "Result file is: ", "test"));
        result << "1, 2\n";
        EXPECT_TRUE(result.commit());
        writeBytes(folder + "\\quillon-77-0123abcd-0.tmp", "left by an ended run");
        const std::vector<std::string> removed = removeTemporariesOf(folder, 77, "0123abcd");
        EXPECT_EQ(removed.size(), 1u);
    }
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"run_SpectraSpecimen.csv"});
    EXPECT_EQ(readBytes(base + "_SpectraSpecimen.csv"), "1, 2\n");
}
