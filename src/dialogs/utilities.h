#pragma once
// File names asked of the user through the common dialogs, remembering the folder of the last choice,
// and the grey-level picture of a matrix.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "framework/stcOPENFILENAME.h"
#include "options/FileStatus.h"

class qelBitmap;
class stcMtx;

// What a view keeps for its file commands: the dialog record, the default extension and the folder of
// the last choice (the current folder at first).
struct stcDataFileRecord {
    stcDataFileRecord();
    stcDataFileRecord(const stcDataFileRecord&) = delete;
    stcDataFileRecord& operator=(const stcDataFileRecord&) = delete;

    stcOPENFILENAME fileDialog;
    char defaultExtension[MAX_PATH] = "txt";
    std::string directory;
};

// A file of the type "<filterName> (*.<extension>)" to read (it must exist) or to write. On success
// the folder becomes the record's remembered one and `path`, when given, the full path; on failure or
// cancel `path` is emptied, an error record goes to the debug log and the folder stays.
bool getOpenFilename(HWND window, stcDataFileRecord& record, const char* title, const char* filterName,
                     const char* extension, std::string* path);
bool getSaveFilename(HWND window, stcDataFileRecord& record, const char* title, const char* filterName,
                     const char* extension, std::string* path);

// The text file a view's "Save Data As..." writes: asked of the user, then written by `write` whole
// or not at all (under a temporary name until it is complete). No name given: the user is told so.
// A file that cannot be written (a full disk, a name that is a folder) is reported in a "Write Error"
// box that names it and the cause, and an earlier file of that name stays as it was. True when the
// file was written.
bool writeDataFile(HWND window, stcDataFileRecord& record, const std::function<void(std::ostream&)>& write);

// Nothing when `status` is a success; otherwise an error record and a "Write Error" box owned by
// `owner` with `preface` and the status's message ("cannot write the file <name>: <cause>"). Returns
// whether it was a success.
bool reportWriteFailure(HWND owner, const FileStatus& status, const std::string& preface = std::string());

// The picture written to `path` as a .bmp file, whole or not at all: an earlier file of that name
// stays when the writing fails. A failure (the file and the cause) goes to the thread's
// OutputFailureRecorder, and false is returned.
bool writeBitmapFile(const qelBitmap& picture, const std::string& path);

// Pixel (row, column) of `bitmap` gets the grey of its element, scaled from the matrix's minimum (black)
// to its maximum (white), or taken times 255 when `prescaled`; a matrix whose minimum and maximum the
// results do not tell apart (isFlatSpan, viewlogic/IntensityScale.h) is mid grey, black where 0.
// Refuses (false, with a log record) an empty matrix or one with a negative element.
bool makeIntensityBitmap(HWND window, const stcMtx& matrix, qelBitmap& bitmap, bool prescaled);

// The grey level of one element (the low byte of the scaled value's integer part; 0 for values that
// have no integer part; 128 for a positive value of a flat range, 0 for a zero).
unsigned char computeIntensityGrey(double value, double minimum, double maximum, bool prescaled);
