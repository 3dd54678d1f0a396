/*
 * Tests the dialog utilities: the open and save file name helpers, and the conversion of a matrix
 * of intensities into a grey bitmap. The file name tests answer the dialogs from a scripted
 * FileNameAnswers list, whose requests() records what each call asked for. One test drives the
 * real common dialog through a ModalAction callback instead. The directory of the
 * stcDataFileRecord is the shared state: each chosen file sets it, and the next dialog of that
 * record starts there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "dialogs/utilities.h"
#include "framework/FileNameProvider.h"
#include "framework/GuiTestFiles.h"
#include "framework/GuiTestSupport.h"
#include "framework/qelBitmap.h"
#include "geometry/stcMtxQD.h"

namespace {

// Fills the matrix row by row from values, so values needs at least rows * cols entries.
stcMtxQD makeMatrix(int rows, int cols, const std::vector<double>& values) {
    stcMtxQD matrix(rows, cols, false);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) matrix[i][j] = values[static_cast<std::size_t>(i * cols + j)];
    return matrix;
}

// getPixel returns a COLORREF, so each expected grey is built with equal red, green and blue.
COLORREF grey(int v) {
    return RGB(v, v, v);
}

// Carries the path to type through the void* context that ModalAction hands to its callback.
struct TypedName {
    std::string path;
};

// Types the full path into the common dialog's file name box and presses Open.
void typeFileName(HWND dialog, void* context) {
    const auto* name = static_cast<const TypedName*>(context);
    // The file name box of the common dialog (a combo box, cmb13, in the explorer style).
    if (HWND box = GetDlgItem(dialog, 0x47C)) {
        SetWindowTextA(box, name->path.c_str());
    } else {
        SetDlgItemTextA(dialog, 0x480, name->path.c_str());
    }
    // The click is posted rather than sent, so this callback returns before the dialog handles OK
    // and closes.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

}  // namespace

TEST(getOpenFilename, AsksForOneFileTypeAndRemembersTheFolder) {
    stcDataFileRecord record;
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    // A fresh record starts in the process's current directory.
    EXPECT_EQ(record.directory, current);

    // The two answers are used in order, one per dialog call.
    guitest::FileNameAnswers answers(
        {std::string("C:\\data\\runs\\first.txt"), std::string("C:\\data\\second.txt")});
    std::string path = "old";
    ASSERT_TRUE(getOpenFilename(nullptr, record, "Select Data File to Read", "TXT Files", "txt", &path));
    ASSERT_EQ(answers.requests().size(), 1u);
    const FileNameRequest& first = answers.requests()[0];
    EXPECT_FALSE(first.save);
    // The length 25 is given because the filter holds embedded NULs: "TXT Files (*.txt)" has 17
    // chars, then a NUL, "*.txt" with 5, and two closing NULs.
    EXPECT_EQ(first.filter, std::string("TXT Files (*.txt)\0*.txt\0\0", 25));
    EXPECT_EQ(first.flags, static_cast<DWORD>(0x1808));
    EXPECT_EQ(first.title, "Select Data File to Read");
    EXPECT_EQ(first.extension, "txt");
    EXPECT_EQ(first.initialDirectory, current);
    EXPECT_EQ(path, "C:\\data\\runs\\first.txt");
    // The record keeps only the folder part of the chosen path.
    EXPECT_EQ(record.directory, "C:\\data\\runs");

    ASSERT_TRUE(getSaveFilename(nullptr, record, "Select Data File to Write", "TXT Files", "txt", &path));
    ASSERT_EQ(answers.requests().size(), 2u);
    EXPECT_TRUE(answers.requests()[1].save);
    // The save dialog starts in the folder the open dialog just stored.
    EXPECT_EQ(answers.requests()[1].initialDirectory, "C:\\data\\runs");
    EXPECT_EQ(answers.requests()[1].flags, static_cast<DWORD>(0x808 | OFN_HIDEREADONLY));
    EXPECT_EQ(answers.requests()[1].owner, nullptr);
    EXPECT_EQ(path, "C:\\data\\second.txt");
    EXPECT_EQ(record.directory, "C:\\data");
}

TEST(getOpenFilename, ACancelLogsAndKeepsTheFolder) {
    stcDataFileRecord record;
    record.directory = "C:\\kept";
    // A nullopt answer makes the dialog fail as if nothing was chosen.
    guitest::FileNameAnswers answers({std::nullopt, std::nullopt});
    std::string path = "old";
    {
        LogCapture log;
        EXPECT_FALSE(getOpenFilename(nullptr, record, "Open", "TXT Files", "txt", &path));
        // The log line is expected to name the source file, a numeric tag, the function and a
        // marker.
        EXPECT_TRUE(log.contains("utilities"));
        EXPECT_TRUE(log.contains("(00057)"));
        EXPECT_TRUE(log.contains("getOpenFilename"));
        EXPECT_TRUE(log.contains("[s_5]"));
        EXPECT_TRUE(log.contains("Cannot create or display the open file window"));
    }
    // On failure the output path is cleared, but the stored folder stays as it was.
    EXPECT_EQ(path, "");
    EXPECT_EQ(record.directory, "C:\\kept");
    {
        LogCapture log;
        // A null output pointer is accepted, and the call still logs.
        EXPECT_FALSE(getSaveFilename(nullptr, record, "Save", "TXT Files", "txt", nullptr));
        EXPECT_TRUE(log.contains("(00099)"));
        EXPECT_TRUE(log.contains("Cannot create or display the save file window: "));
    }
    EXPECT_EQ(record.directory, "C:\\kept");
}

TEST(getOpenFilename, TheRealDialogOpensInTheRememberedFolder) {
    const std::string folder = gui_test::outputPath("chosen");
    // The file must really exist for the real open dialog to accept the typed name.
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string file = folder + "\\picked.txt";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("x\n", f);
    std::fclose(f);

    stcDataFileRecord record;
    TypedName name{file};
    std::string path;
    {
        // The inner scope ends the ModalAction before the results are checked.
        gui_test::ModalAction answer("Select Data File to Read", typeFileName, &name);
        ASSERT_TRUE(getOpenFilename(nullptr, record, "Select Data File to Read", "TXT Files", "txt", &path));
        EXPECT_TRUE(answer.done());
    }
    EXPECT_EQ(path, file);
    EXPECT_EQ(record.directory, folder);
    // The next dialog of the record opens there.
    guitest::FileNameAnswers answers({std::nullopt});
    getOpenFilename(nullptr, record, "Again", "TXT Files", "txt", nullptr);
    ASSERT_EQ(answers.requests().size(), 1u);
    EXPECT_EQ(answers.requests()[0].initialDirectory, folder);
}

TEST(makeIntensityBitmap, ScalesTheMatrixToGreys) {
    // Rows become x, columns y.
    const stcMtxQD matrix = makeMatrix(2, 3, {0.0, 1.0, 2.0, 3.0, 4.0, 2.5});
    qelBitmap bitmap;
    ASSERT_TRUE(makeIntensityBitmap(nullptr, matrix, bitmap, false));
    ASSERT_EQ(bitmap.getWidth(), 2);
    ASSERT_EQ(bitmap.getHeight(), 3);
    EXPECT_EQ(bitmap.getHeader().bmBitsPixel, 32);
    EXPECT_EQ(bitmap.getPixel(0, 0), grey(0));
    EXPECT_EQ(bitmap.getPixel(0, 1), grey(63));   // 63.75
    EXPECT_EQ(bitmap.getPixel(0, 2), grey(127));  // 127.5
    EXPECT_EQ(bitmap.getPixel(1, 0), grey(191));  // 191.25
    EXPECT_EQ(bitmap.getPixel(1, 1), grey(255));
    EXPECT_EQ(bitmap.getPixel(1, 2), grey(159));  // 159.375
}

TEST(makeIntensityBitmap, PrescaledValuesAreTakenTimes255) {
    const stcMtxQD matrix = makeMatrix(2, 2, {0.0, 0.5, 1.0, 0.25});
    qelBitmap bitmap;
    ASSERT_TRUE(makeIntensityBitmap(nullptr, matrix, bitmap, true));
    EXPECT_EQ(bitmap.getPixel(0, 1), grey(127));
    EXPECT_EQ(bitmap.getPixel(1, 0), grey(255));
    EXPECT_EQ(bitmap.getPixel(1, 1), grey(63));
}

TEST(makeIntensityBitmap, EdgeCases) {
    qelBitmap bitmap;
    // All elements equal, without a 0 / 0: a uniform signal is mid grey (a uniform map of a bulk specimen
    // must not look empty), a map of zeros black.
    ASSERT_TRUE(makeIntensityBitmap(nullptr, makeMatrix(2, 2, {3.0, 3.0, 3.0, 3.0}), bitmap, false));
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_EQ(bitmap.getPixel(x, y), grey(128));
    ASSERT_TRUE(makeIntensityBitmap(nullptr, makeMatrix(2, 2, {0.0, 0.0, 0.0, 0.0}), bitmap, false));
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_EQ(bitmap.getPixel(x, y), grey(0));
    // One row: one pixel wide.
    ASSERT_TRUE(makeIntensityBitmap(nullptr, makeMatrix(1, 4, {0.0, 1.0, 2.0, 3.0}), bitmap, false));
    EXPECT_EQ(bitmap.getWidth(), 1);
    EXPECT_EQ(bitmap.getHeight(), 4);
    EXPECT_EQ(bitmap.getPixel(0, 3), grey(255));
    {
        LogCapture log;
        // A negative minimum is rejected and logged with its value.
        EXPECT_FALSE(makeIntensityBitmap(nullptr, makeMatrix(2, 2, {1.0, -0.5, 2.0, 3.0}), bitmap, false));
        EXPECT_TRUE(log.contains("Data minimum smaller than 0: -0.5"));
        EXPECT_TRUE(log.contains("(00135)"));
    }
    {
        LogCapture log;
        // An empty matrix has 0 rows and 0 columns and is rejected before any pixel is written.
        stcMtxQD empty;
        EXPECT_FALSE(makeIntensityBitmap(nullptr, empty, bitmap, false));
        EXPECT_TRUE(log.contains("Cannot make bitmap data dimension too small (<=0): 0, 0"));
        EXPECT_TRUE(log.contains("(00126)"));
    }
    // With the second and third arguments equal, a nonzero value is mid grey and zero is black.
    EXPECT_EQ(computeIntensityGrey(2.0, 0.0, 0.0, false), 128);
    EXPECT_EQ(computeIntensityGrey(0.0, 0.0, 0.0, false), 0);
    EXPECT_EQ(computeIntensityGrey(HUGE_VAL, 0.0, 1.0, true), 0);
    // A prescaled value above 1 is expected as the low byte of value times 255: 2.0 gives 510,
    // whose low byte is 254.
    EXPECT_EQ(computeIntensityGrey(2.0, 0.0, 1.0, true), static_cast<unsigned char>(510 & 0xFF));
}

TEST(makeIntensityBitmap, ValuesTheResultsDoNotTellApartAreMidGrey) {
    // A uniform specimen's map differs from position to position by rounding only: one grey, as an
    // exactly flat map; a difference the results do resolve is still stretched from black to white.
    // Bulk copper's Ka1 intensities at two positions of a 4 x 4 map, 3e-11 of the value apart.
    const double copper = 546783.1430102312;
    const double below = 546783.14299426938;
    // Two steps of the double after copper, so the spread is only rounding.
    const double above = std::nextafter(std::nextafter(copper, HUGE_VAL), HUGE_VAL);
    struct Case {
        const char* name;
        std::vector<double> values;  // 2 x 2
        std::vector<int> greys;      // pixels (0, 0), (0, 1), (1, 0), (1, 1)
    };
    // The tiny cases show that flatness is judged relative to the values, not by an absolute gap.
    // 3e-7 and its next double count as flat, yet 1e-300 next to 0 is still stretched to white.
    const Case cases[] = {
        {"a rounding apart", {copper, above, below, copper}, {128, 128, 128, 128}},
        {"a rounding apart, small", {3e-7, std::nextafter(3e-7, 1.0), 3e-7, 3e-7}, {128, 128, 128, 128}},
        {"a millionth apart", {copper, copper * (1 + 1e-6), copper, copper}, {0, 255, 0, 0}},
        {"beside a zero", {0.0, 1e-300, 1e-300, 0.0}, {0, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qelBitmap bitmap;
        ASSERT_TRUE(makeIntensityBitmap(nullptr, makeMatrix(2, 2, c.values), bitmap, false));
        // k / 2 is the row (x) and k % 2 the column (y), matching the order of greys.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(bitmap.getPixel(k / 2, k % 2), grey(c.greys[k])) << k;
    }
}

TEST(makeIntensityBitmap, SavesAGreyImageForALook) {
    // A radial gradient, brightest at (64, 42).
    const int n = 128;
    stcMtxQD matrix(n, n, false);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double dx = i - 64.0;
            const double dy = j - 42.0;
            // The value is 1 at the centre and falls toward the corners, so the centre pixel is
            // the maximum and maps to 255.
            matrix[i][j] = 1.0 / (1.0 + (dx * dx + dy * dy) / 400.0);
        }
    qelBitmap bitmap;
    ASSERT_TRUE(makeIntensityBitmap(nullptr, matrix, bitmap, false));
    const std::string path = gui_test::outputPath("intensity.bmp");
    ASSERT_TRUE(bitmap.saveBmp(path.c_str()));
    // Checks that an external identifier can read the saved BMP file.
    EXPECT_TRUE(gui_test::identifyAccepts(path));
    EXPECT_EQ(bitmap.getPixel(64, 42), grey(255));
}
