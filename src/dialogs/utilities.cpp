/*
 * Asks the user for file names through the record's file dialog, writes a view's text data or a
 * picture to disk, and turns a matrix into a grey picture. getOpenFilename and getSaveFilename
 * both go through chooseFile, which keeps the folder of each choice in the record for the next
 * call. writeDataFile asks for a name, writes through OutputFile, and reports a failure with
 * reportWriteFailure. makeIntensityBitmap finds the matrix's minimum and maximum once, then asks
 * computeIntensityGrey for each element's grey.
 */
#include "dialogs/utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DebugLog.h"
#include "Platform.h"
#include "framework/qelBitmap.h"
#include "geometry/stcMtx.h"
#include "options/OutputFile.h"
#include "viewlogic/IntensityScale.h"

namespace {

// The log records name this source unit and their place in it, as readers of the log know them.
constexpr const char* kSourceUnit = "utilities";
constexpr int kOpenFailedLine = 57;
constexpr int kSaveFailedLine = 99;
constexpr int kMatrixTooSmallLine = 126;
constexpr int kNegativeMinimumLine = 135;

// OFN_NOCHANGEDIR leaves the process's current folder as it is, so the last choice is remembered
// only in record.directory.
constexpr DWORD kOpenFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
constexpr DWORD kSaveFlags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;

// "<name> (*.<ext>)", "*.<ext>" and the closing empty entry; returns the length with the zeros.
void buildFilter(char* filter, std::size_t size, const char* filterName, const char* extension) {
    // Each %c with '\0' writes a zero byte inside the text. For "TXT Files" and "txt" the buffer
    // gets "TXT Files (*.txt)", a zero, "*.txt", a zero and a zero, then snprintf's own closing
    // zero.
    std::snprintf(filter, size, "%s (*.%s)%c%s%s%c%c", filterName, extension, '\0', "*.", extension, '\0',
                  '\0');
}

bool chooseFile(HWND window, stcDataFileRecord& record, const char* title, const char* filterName,
                const char* extension, std::string* path, bool save) {
    char filter[2 * MAX_PATH + 16] = {};
    buildFilter(filter, sizeof(filter), filterName, extension);
    record.fileDialog.initialize(window, 0, filter, title, extension, save ? kSaveFlags : kOpenFlags,
                                 nullptr);
    // The path is emptied before the dialog, so a cancel or a failure leaves it empty.
    if (path != nullptr) path->clear();
    // The dialog opens in the folder remembered from the last choice, or in the current folder at
    // first.
    record.fileDialog.setDirectory(record.directory.c_str());
    const bool chosen =
        save ? record.fileDialog.chooseSaveFile(nullptr) : record.fileDialog.chooseOpenFile(window);
    // The filter lives on this stack only.
    record.fileDialog.lpstrFilter = nullptr;
    if (!chosen) return false;
    char chosenPath[kFileNameBytes] = "";
    // An empty name counts as a failure, even when the dialog reported a choice.
    const std::string name = record.fileDialog.getFileTitle(chosenPath);
    if (name.empty()) return false;
    if (path != nullptr) *path = name;
    // Only a successful choice changes the remembered folder.
    record.directory = platform::folderOfName(name);
    return true;
}

}  // namespace

stcDataFileRecord::stcDataFileRecord() {
    char current[kFileNameBytes] = "";
    const DWORD length = GetCurrentDirectoryA(kFileNameBytes, current);
    // A result of 0 is a failure, and a result as large as the buffer is the size it would need;
    // in both cases directory stays empty.
    if (length > 0 && length < kFileNameBytes) directory = current;
}

bool getOpenFilename(HWND window, stcDataFileRecord& record, const char* title, const char* filterName,
                     const char* extension, std::string* path) {
    // chooseFile returns false for a cancel as well as for a failure, so a cancel is also logged.
    if (chooseFile(window, record, title, filterName, extension, path, false)) return true;
    LogRecord(kSourceUnit, kOpenFailedLine, "getOpenFilename", kLogError)
        << "Cannot create or display the open file window";
    return false;
}

bool getSaveFilename(HWND window, stcDataFileRecord& record, const char* title, const char* filterName,
                     const char* extension, std::string* path) {
    if (chooseFile(window, record, title, filterName, extension, path, true)) return true;
    LogRecord(kSourceUnit, kSaveFailedLine, "getSaveFilename", kLogError)
        << "Cannot create or display the save file window: ";
    return false;
}

bool writeDataFile(HWND window, stcDataFileRecord& record, const std::function<void(std::ostream&)>& write) {
    std::string path;
    if (!getSaveFilename(window, record, "Select Data File to Write", "TXT Files", "txt", &path)) {
        MessageBoxA(window, "Can't get data file name", "User input Error", MB_TASKMODAL | MB_ICONWARNING);
        return false;
    }
    // The recorder exists before the file is opened, so it collects failures of the open, the
    // writing and the commit; it is read at the end.
    OutputFailureRecorder failures;
    OutputFile file;
    if (file.open(path, "Data file is: ", "writeDataFile")) {
        write(file);
        file.commit();
    }
    // Returns true only when the recorder holds no failure for the file.
    return reportWriteFailure(window, failures.status("file"));
}

bool reportWriteFailure(HWND owner, const FileStatus& status, const std::string& preface) {
    if (status.ok()) return true;
    LOG_ERROR("reportWriteFailure") << status.message();
    MessageBoxA(owner, (preface + status.message()).c_str(), "Write Error", MB_TASKMODAL | MB_ICONWARNING);
    return false;
}

bool writeBitmapFile(const qelBitmap& picture, const std::string& path) {
    std::string bytes;
    // The picture is encoded before any file is opened, so a failure to encode never creates or
    // touches a file.
    if (!picture.encodeBmp(bytes)) {
        noteOutputFileFailure(path, "the picture cannot be read");
        return false;
    }
    OutputFile file;
    if (!file.open(path, "Bitmap file is: ", "writeBitmapFile")) return false;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.commit();
}

unsigned char computeIntensityGrey(double value, double minimum, double maximum, bool prescaled) {
    double scaled = 0.0;
    if (prescaled) {
        // For prescaled data, a value of 0.5 gives 127.5, which becomes grey 127.
        scaled = value * 255.0;
    } else if (maximum > minimum && !isFlatSpan(minimum, maximum)) {
        // For a minimum of 2 and a maximum of 6, a value of 4 gives 127.5, which becomes grey 127.
        scaled = (value - minimum) / (maximum - minimum) * 255.0;
    } else {
        // Elements the results do not tell apart (equal, or a rounding apart): there is no contrast to
        // stretch. A uniform signal is drawn mid grey so that it does not look like an empty map; only a
        // map of zeros stays black.
        return value > 0.0 ? 128 : 0;
    }
    // This also catches NaN, since its comparison is false, and values too large for the 64-bit
    // cast.
    if (!(std::fabs(scaled) < 9.0e18)) return 0;
    // Only the low byte is kept: a prescaled 1.2 gives 306, and 306 & 0xFF is 50.
    return static_cast<unsigned char>(static_cast<std::int64_t>(scaled) & 0xFF);
}

bool makeIntensityBitmap(HWND window, const stcMtx& matrix, qelBitmap& bitmap, bool prescaled) {
    const int rows = matrix.rows();
    const int cols = matrix.cols();
    if (rows < 1 || cols < 1) {
        LogRecord(kSourceUnit, kMatrixTooSmallLine, "makeIntensityBitmap", kLogError)
            << "Cannot make bitmap data dimension too small (<=0): " << rows << ", " << cols;
        return false;
    }
    double minimum = 0.0;
    double maximum = 0.0;
    // The minimum and maximum come from the whole matrix before drawing, so every tile is scaled
    // alike.
    matrix.getMinMax(minimum, maximum);
    if (minimum < 0.0) {
        LogRecord(kSourceUnit, kNegativeMinimumLine, "makeIntensityBitmap", kLogError)
            << "Data minimum smaller than 0: " << minimum;
        return false;
    }

    // Rows across, columns down.
    if (!bitmap.create(nullptr, makeWindowBitmapHeader(window, rows, cols))) return false;
    bitmap.erase(RGB(0, 0, 0));

    // One copy of a whole buffer: a call per pixel would cost a million calls for a large map. The
    // matrix is read in tiles, as its rows become the picture's columns.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    // Tiles of 64 by 64 elements; the last ones in each direction are cut by std::min at the
    // matrix's edge.
    constexpr int kTile = 64;
    for (int x0 = 0; x0 < rows; x0 += kTile) {
        for (int y0 = 0; y0 < cols; y0 += kTile) {
            for (int x = x0; x < std::min(x0 + kTile, rows); ++x) {
                for (int y = y0; y < std::min(y0 + kTile, cols); ++y) {
                    const double value = matrix.isDiagonal() ? matrix.getValue(x, y) : matrix[x][y];
                    const std::uint32_t grey = computeIntensityGrey(value, minimum, maximum, prescaled);
                    // The picture is rows wide and cols high. Multiplying by 0x010101 puts the
                    // grey in blue, green and red alike: 128 gives 0x808080.
                    pixels[static_cast<std::size_t>(y) * rows + x] = grey * 0x010101u;
                }
            }
        }
    }
    // The whole buffer goes to the bitmap in one call.
    return bitmap.setPixels(pixels.data(), rows, cols);
}
