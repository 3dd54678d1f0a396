#pragma once
// The common open and save file dialogs. One record remembers the folder and the file name chosen
// last, so the next dialog opens where the user left off.
#include <windows.h>
// commdlg.h needs the types of windows.h.
#include <commdlg.h>

// Drive and directory of `path`, with the trailing backslash ("" when the path names no folder).
// Returns `out`, or none for a missing path or output; `out` holds `outSize` characters.
char* splitPathDirectory(const char* path, char* out, size_t outSize = MAX_PATH);
// File name and extension of `path`.
char* splitPathFileTitle(const char* path, char* out, size_t outSize = MAX_PATH);

// Shows what went wrong in the last common dialog call, for the errors that have a text; a cancel (0)
// and any other code show nothing.
void showFileDialogError(HWND owner);
// The text shown for a CommDlgExtendedError code, or none.
const char* getFileDialogErrorText(DWORD code);

struct stcOPENFILENAME : OPENFILENAMEA {
    static constexpr DWORD kDefaultFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;

    // Text files, "Select File", extension "txt", the current folder.
    stcOPENFILENAME();
    stcOPENFILENAME(const stcOPENFILENAME&) = delete;
    stcOPENFILENAME& operator=(const stcOPENFILENAME&) = delete;

    // `filter` is a list of zero-ended pairs closed by an empty string. With an initial file, the
    // dialog opens in its folder with its name filled in; else in the current folder.
    void initialize(HWND owner, DWORD filterIndex, const char* filter, const char* title,
                    const char* defaultExtension, DWORD flags, const char* initialFile = nullptr);

    // The dialogs; on success the folder and name are kept for the next call, on failure the record
    // is unchanged and an error box appears unless the user cancelled.
    bool chooseOpenFile(HWND owner);
    bool chooseSaveFile(HWND owner);

    // Without a buffer: the folder in place. With one (MAX_PATH characters): a copy.
    char* getDirectory(char* buffer);
    // Without a buffer: the file name in place. With one (MAX_PATH characters): the full path, the
    // folder and the name joined by one backslash (the name alone when there is no folder).
    char* getFileTitle(char* buffer);

  private:
    bool afterChoice(BOOL chosen, HWND owner);

    char file_[MAX_PATH];
    char fileTitle_[MAX_PATH];
    char initialDirectory_[MAX_PATH];
};
