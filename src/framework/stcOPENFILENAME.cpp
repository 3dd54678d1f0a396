/*
 * Fills an OPENFILENAMEA record whose file, title and folder buffers are its own members, runs the
 * open or save dialog, and keeps the chosen folder and name for the next dialog. initialize points
 * the record at these buffers. Because the record points into itself, copying is deleted. After a
 * dialog succeeds, afterChoice splits the returned path at nFileOffset. The folder goes into
 * lpstrInitialDir, and both the file buffer and the title buffer are left holding only the bare
 * name. Failures restore the earlier file buffer and report the extended error.
 */
#include "framework/stcOPENFILENAME.h"

#include <cstdio>
#include <cstring>

#include "framework/FileNameProvider.h"

// The common dialogs check lStructSize, so the full 64-bit record layout is required.
static_assert(sizeof(OPENFILENAMEA) == 152, "the dialogs expect the full 64-bit OPENFILENAMEA");

namespace {

// Pairs of a display name and a pattern, each ending in a zero. The literal's own terminator
// supplies the empty string that closes the list.
const char kDefaultFilter[] = "Text File (*.txt)\0*.txt\0Any File (*.*)\0*.*\0";

// Copies `length` characters of `from` into `out` when they fit; else `out` is emptied and none returned.
char* copyPart(const char* from, size_t length, char* out, size_t outSize) {
    // One byte is needed for the terminator. For example, length 10 with outSize 10 is refused and
    // leaves an empty string.
    if (length + 1 > outSize) {
        if (outSize > 0) out[0] = '\0';
        return nullptr;
    }
    std::memcpy(out, from, length);
    out[length] = '\0';
    return out;
}

// The records' buffers hold every name that a dialog gives them (kFileNameBytes).
void copyText(char* out, const char* text) {
    // Always terminated; a longer text is cut at kFileNameBytes - 1 bytes.
    std::snprintf(out, kFileNameBytes, "%s", text);
}

// The name ends in a backslash or slash of its own, not in a letter whose second byte is 0x5C (nor in
// a drive's colon: "C:" and "run.sim" are "C:\run.sim").
bool endsInSeparator(const char* name) {
    const std::size_t length = std::strlen(name);
    // A name that folderLengthOfName counts wholly as folder ends in its own separator. For
    // example, "C:\data\" gives true, while "C:" gives false because of the colon.
    return length > 0 && folderLengthOfName(name) == length && name[length - 1] != ':';
}

}  // namespace

char* splitPathDirectory(const char* path, char* out, size_t outSize, unsigned codePage) {
    if (!path || !out) return nullptr;
    // The folder length counts everything up to and including the last separator. The rest of the
    // path is the file title.
    return copyPart(path, folderLengthOfName(path, codePage), out, outSize);
}

char* splitPathFileTitle(const char* path, char* out, size_t outSize, unsigned codePage) {
    if (!path || !out) return nullptr;
    const size_t start = folderLengthOfName(path, codePage);
    // A path with no folder copies whole. A path ending in a separator gives an empty title.
    return copyPart(path + start, std::strlen(path + start), out, outSize);
}

const char* getFileDialogErrorText(DWORD code) {
    switch (code) {
        case CDERR_STRUCTSIZE:
            return "The lStructSize member of the initialization structure for the corresponding common "
                   "dialog "
                   "box is invalid.";
        case CDERR_INITIALIZATION:
            return "The common dialog box function failed during initialization.";
        case CDERR_NOTEMPLATE:
            return "The ENABLETEMPLATE flag was set in the Flags member of the initialization structure for "
                   "the "
                   "corresponding common dialog box, but you failed to provide a corresponding template.";
        case CDERR_NOHINSTANCE:
            return "The ENABLETEMPLATE flag was set in the Flags member of the initialization structure for "
                   "the "
                   "corresponding common dialog box, but you failed to provide a corresponding instance "
                   "handle.";
        case CDERR_LOADSTRFAILURE:
            return "The common dialog box function failed to load a specified string.";
        case CDERR_FINDRESFAILURE:
            return "The common dialog box function failed to find a specified resource.";
        case CDERR_LOADRESFAILURE:
            return "The common dialog box function failed to load a specified resource.";
        case CDERR_LOCKRESFAILURE:
            return "The common dialog box function failed to lock a specified resource.";
        case CDERR_MEMALLOCFAILURE:
            return "The common dialog box function was unable to allocate memory for internal structures.";
        case CDERR_MEMLOCKFAILURE:
            return "The common dialog box function was unable to lock the memory associated with a handle.";
        case CDERR_NOHOOK:
            return "The ENABLEHOOK flag was set in the Flags member of the initialization structure for the "
                   "corresponding common dialog box, but you failed to provide a pointer to a corresponding "
                   "hook "
                   "procedure.";
        case FNERR_SUBCLASSFAILURE:
            return "An attempt to subclass a list box failed because sufficient memory was not available.";
        case FNERR_INVALIDFILENAME:
            return "A file name is invalid.";
        case FNERR_BUFFERTOOSMALL:
            return "The buffer pointed to by the lpstrFile member of the OPENFILENAME structure is too small "
                   "for "
                   "the file name specified by the user.";
        case CDERR_DIALOGFAILURE:
            return "The dialog box could not be created.";
        // This includes 0, which a cancelled dialog reports, so showFileDialogError shows nothing
        // then.
        default:
            return nullptr;
    }
}

void showFileDialogError(HWND owner) {
    const char* text = getFileDialogErrorText(getFileDialogError());
    if (text) MessageBoxA(owner, text, "OpenFileName Error", MB_TASKMODAL | MB_ICONWARNING);
}

stcOPENFILENAME::stcOPENFILENAME() : OPENFILENAMEA() {
    initialize(nullptr, 1, kDefaultFilter, "Select File", "txt", kDefaultFlags, nullptr);
}

void stcOPENFILENAME::initialize(HWND owner, DWORD filterIndex, const char* filter, const char* title,
                                 const char* defaultExtension, DWORD flags, const char* initialFile) {
    OPENFILENAMEA& record = *this;
    // Clears every field of the base record, including any left by an earlier dialog, before the
    // fields below are set again.
    record = OPENFILENAMEA();
    lStructSize = sizeof(OPENFILENAMEA);
    hwndOwner = owner;
    lpstrFilter = filter;
    nFilterIndex = filterIndex;
    lpstrTitle = title;
    lpstrDefExt = defaultExtension;
    Flags = flags;
    file_[0] = fileTitle_[0] = initialDirectory_[0] = '\0';
    // The dialog writes through these pointers into this object's own buffers. The sizes match the
    // buffers.
    lpstrFile = file_;
    nMaxFile = kFileNameBytes;
    lpstrFileTitle = fileTitle_;
    nMaxFileTitle = kFileNameBytes;
    lpstrInitialDir = initialDirectory_;
    if (initialFile) {
        splitPathDirectory(initialFile, initialDirectory_, kFileNameBytes);
        splitPathFileTitle(initialFile, fileTitle_, kFileNameBytes);
        // The file buffer gets only the name; the folder is passed as the initial directory.
        copyText(file_, fileTitle_);
    } else {
        const DWORD length = GetCurrentDirectoryA(kFileNameBytes, initialDirectory_);
        // GetCurrentDirectoryA returns the size it needs when the buffer is too small. A length of
        // that size or more means the buffer was not filled, so no folder is used.
        if (length == 0 || length >= kFileNameBytes) initialDirectory_[0] = '\0';
    }
}

bool stcOPENFILENAME::afterChoice(BOOL chosen, HWND owner) {
    if (!chosen) {
        showFileDialogError(owner);
        return false;
    }
    // Where the name starts, as the dialog split it (in its wide form, for the system's dialog).
    const size_t folder = nFileOffset;
    // Guards the copy below. Since strlen(file_) is less than kFileNameBytes, folder + 1 always
    // fits in initialDirectory_.
    if (folder > std::strlen(file_)) return false;
    std::memcpy(initialDirectory_, file_, folder);
    initialDirectory_[folder] = '\0';
    // For example, "C:\data\run.sim" with an offset of 8 leaves "C:\data\" as the folder and
    // "run.sim" as the title, and file_ becomes "run.sim".
    copyText(fileTitle_, file_ + folder);
    copyText(file_, fileTitle_);
    return true;
}

bool stcOPENFILENAME::chooseOpenFile(HWND owner) {
    char savedFile[kFileNameBytes];
    copyText(savedFile, file_);
    hwndOwner = owner;
    const BOOL chosen = runFileDialog(*this, false);
    // A failed call may leave the needed buffer size in the file buffer.
    if (!chosen) copyText(file_, savedFile);
    return afterChoice(chosen, owner);
}

bool stcOPENFILENAME::chooseSaveFile(HWND owner) {
    char savedFile[kFileNameBytes];
    copyText(savedFile, file_);
    hwndOwner = owner;
    // The flag stays in Flags, so later open dialogs on this record also hide the read-only box.
    Flags |= OFN_HIDEREADONLY;
    const BOOL chosen = runFileDialog(*this, true);
    if (!chosen) copyText(file_, savedFile);
    return afterChoice(chosen, owner);
}

char* stcOPENFILENAME::getDirectory(char* buffer) {
    // The returned pointer points into the record, so it changes with the next dialog or
    // setDirectory call.
    if (!buffer) return initialDirectory_;
    copyText(buffer, initialDirectory_);
    return buffer;
}

void stcOPENFILENAME::setDirectory(const char* folder) {
    const size_t length = folder != nullptr ? std::strlen(folder) : 0;
    // A null folder also empties the directory.
    copyText(initialDirectory_, length < kFileNameBytes ? folder : "");
}

char* stcOPENFILENAME::getFileTitle(char* buffer) {
    if (!buffer) return fileTitle_;
    // No backslash is added after an empty folder or one already ending in a separator. For
    // example, "C:\data" with "run.sim" gives "C:\data\run.sim".
    const char* separator = initialDirectory_[0] == '\0' || endsInSeparator(initialDirectory_) ? "" : "\\";
    const int length =
        std::snprintf(buffer, kFileNameBytes, "%s%s%s", initialDirectory_, separator, fileTitle_);
    // A path that does not fit is none, never a cut one.
    if (length < 0 || static_cast<size_t>(length) >= kFileNameBytes) buffer[0] = '\0';
    return buffer;
}
