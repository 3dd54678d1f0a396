#pragma once
// File names asked of the user through the common dialogs, remembering the folder of the last choice,
// and the grey-level picture of a matrix.
#include <windows.h>

#include <cstdio>

#include "framework/stcOPENFILENAME.h"

class qelBitmap;
class stcMtx;

// What a view keeps for its file commands: the dialog record, the data file it writes, the default
// extension and the folder of the last choice (the current folder at first).
struct stcDataFileRecord {
    stcDataFileRecord();
    ~stcDataFileRecord();
    stcDataFileRecord(const stcDataFileRecord&) = delete;
    stcDataFileRecord& operator=(const stcDataFileRecord&) = delete;

    stcOPENFILENAME fileDialog;
    FILE* dataFile = nullptr;
    char defaultExtension[MAX_PATH] = "txt";
    char directory[MAX_PATH] = {};
};

// A file of the type "<filterName> (*.<extension>)" to read (it must exist) or to write. On success
// the folder becomes the record's remembered one and `path`, when given (MAX_PATH characters), the
// full path; on failure or cancel an error record goes to the debug log and nothing changes.
bool getOpenFilename(HWND window, stcDataFileRecord& record, const char* title, const char* filterName,
                     const char* extension, char* path);
bool getSaveFilename(HWND window, stcDataFileRecord& record, const char* title, const char* filterName,
                     const char* extension, char* path);

// The text file a view's "Save Data As..." writes, asked of the user and opened; null when it cannot
// be opened, or when no name was given (the user is told so).
std::FILE* openDataFileToWrite(HWND window, stcDataFileRecord& record);

// Pixel (row, column) of `bitmap` gets the grey of its element, scaled from the matrix's minimum (black)
// to its maximum (white), or taken times 255 when `prescaled`. Refuses (false, with a log record) an
// empty matrix or one with a negative element.
bool makeIntensityBitmap(HWND window, const stcMtx& matrix, qelBitmap& bitmap, bool prescaled);

// The grey level of one element (the low byte of the scaled value's integer part; 0 for values that
// have no integer part).
unsigned char computeIntensityGrey(double value, double minimum, double maximum, bool prescaled);
