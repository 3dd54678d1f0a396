#pragma once
// Seam of the functions that ask the user for a file name: every open and save file dialog of the
// program runs through runFileDialog, and while a provider is set it answers in the dialog's place,
// with a path or a cancel. Only the GUI tests set one; the program never does.
//
// The dialogs themselves are the system's wide ones: the folder and file they open with go in as
// wide text and their answer comes back as wide text, through the program's own conversions of a name
// (setFileNameConversions), never through the system's narrow dialogs, which turn a letter that the
// code page cannot hold into a look-alike (a folder "αβ" into "aß", another folder).
#include <windows.h>
// commdlg.h needs the types of windows.h.
#include <commdlg.h>

#include <cstddef>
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

// The program's conversions between a name, as the program holds it, and wide text, in a code page
// (0: the system's own); `exact` (may be null) is set false when a letter had no form of its own
// there. The framework includes nothing of the program, where the one home of these conversions is:
// the program's start-up, and the GUI tests' main, set them before the first file dialog. The text a
// user types into a cell or an edit takes the same way (framework/TypedText.h).
struct FileNameConversions {
    std::wstring (*toWide)(const std::string& name, unsigned codePage) = nullptr;
    std::string (*toName)(const std::wstring& wide, unsigned codePage, bool* exact) = nullptr;
};
void setFileNameConversions(const FileNameConversions& conversions);
const FileNameConversions& fileNameConversions();

// The length of the folder part of a name in `codePage` (0: the system's own): the index just past
// its last backslash, slash or drive colon. The name is split in its wide form, through the program's
// conversions, as a dialog's answer is: in a two-byte code page (932) the second byte of a letter may
// be 0x5C ("\x95\x5c" is one letter), which is no separator. 0 (no folder) while the conversions are
// unset, and for bytes that are no text of the code page.
std::size_t folderLengthOfName(const char* name, unsigned codePage = CP_ACP);

// The error code of the last file dialog: CommDlgExtendedError for the system's dialog, 0 when the
// provider answered (a cancel there is the user's, and an older dialog's error must not show for
// it), CDERR_INITIALIZATION when no dialog could open because the conversions are unset (a dialog
// that would take its answer through the system's own narrow conversion could lead to another file),
// FNERR_BUFFERTOOSMALL when the answer does not fit the record's buffers as a name (it is never cut).
DWORD getFileDialogError();

// The system's wide open or save dialog on the record, or the provider's answer written into the
// record's file buffers as the dialog would.
BOOL runFileDialog(OPENFILENAMEA& record, bool save);

// Writes a wide dialog's answer into the record's file buffers: `answer` a full name whose last part
// starts at `fileOffset` (the wide record's nFileOffset), converted to names in `codePage`. The
// folder and the last part are converted apart, split in their wide form, so that a letter whose
// second byte in a two-byte code page is the backslash (0x5C) is never taken for a separator.
// lpstrFile gets the whole name, nFileOffset and nFileExtension where its last part and extension
// start, lpstrFileTitle (when given) the last part. False, the record unchanged, when the
// conversions are unset or the name does not fit the buffers.
bool recordWideAnswer(OPENFILENAMEA& record, const std::wstring& answer, std::size_t fileOffset,
                      unsigned codePage = CP_ACP);
