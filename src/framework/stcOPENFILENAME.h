#pragma once
// The common open and save file dialogs. One record remembers the folder and the file name chosen
// last, so the next dialog opens where the user left off.
#include <windows.h>
// commdlg.h needs the types of windows.h.
#include <commdlg.h>

#include <cstddef>

// Room for a name of MAX_PATH letters in any code page, UTF-8 (up to three bytes a letter) included:
// the size of the records' name buffers and of the buffers handed to them.
inline constexpr std::size_t kFileNameBytes = 3 * MAX_PATH;

// Drive and directory of `path`, with the trailing backslash ("" when the path names no folder).
// Returns `out`, or none for a missing path or output; `out` holds `outSize` characters. The path is
// split in its wide form in `codePage` (0: the system's own, folderLengthOfName).
char* splitPathDirectory(const char* path, char* out, size_t outSize = MAX_PATH, unsigned codePage = 0);
// File name and extension of `path`.
char* splitPathFileTitle(const char* path, char* out, size_t outSize = MAX_PATH, unsigned codePage = 0);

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

    // Without a buffer: the folder in place. With one (kFileNameBytes): a copy.
    char* getDirectory(char* buffer);
    // The folder the next dialog opens in; a folder that does not fit the record leaves it empty (the
    // dialog then opens in the current folder), never cut.
    void setDirectory(const char* folder);
    // Without a buffer: the file name in place. With one (kFileNameBytes): the full path, the folder
    // and the name joined by one backslash (the name alone when there is no folder).
    char* getFileTitle(char* buffer);

  private:
    bool afterChoice(BOOL chosen, HWND owner);

    char file_[kFileNameBytes];
    char fileTitle_[kFileNameBytes];
    char initialDirectory_[kFileNameBytes];
};
