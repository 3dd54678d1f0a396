#pragma once
// Seam of the functions that ask the user for a file name: every open and save file dialog of the
// program runs through runFileDialog, and while a provider is set it answers in the dialog's place,
// with a path or a cancel. Only the GUI tests set one; the program never does.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

struct FileNameRequest {
    bool save = false;             // a file to write, else one to read
    std::string title;             // the title the dialog would show
    std::string extension;         // the default extension, without the dot
    std::string filter;            // the zero-separated pairs, the closing zeros included
    std::string initialDirectory;  // the folder the dialog would open in
    DWORD flags = 0;
    HWND owner = nullptr;
};

// The chosen path, or none for a dialog that the user cancelled.
using FileNameProvider = std::function<std::optional<std::string>(const FileNameRequest&)>;

// Sets the provider; an empty function puts the file dialogs back.
void setFileNameProvider(FileNameProvider provider);

// With a provider set: stores its answer for `request` in `answer` and returns true. Without one:
// returns false, and the caller shows its dialog.
bool provideFileName(const FileNameRequest& request, std::optional<std::string>& answer);

// The error code of the last file dialog: CommDlgExtendedError, or 0 when the provider answered (a
// cancel there is the user's, and an older dialog's error must not show for it).
DWORD getFileDialogError();

// GetOpenFileNameA or GetSaveFileNameA on the record, or the provider's answer written into the
// record's file buffers as the dialog would.
BOOL runFileDialog(OPENFILENAMEA& record, bool save);
