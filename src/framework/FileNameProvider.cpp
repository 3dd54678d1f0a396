#include "framework/FileNameProvider.h"

#include <cstring>
#include <utility>
#include <vector>

static_assert(sizeof(OPENFILENAMEW) == sizeof(OPENFILENAMEA), "the wide record mirrors the narrow one");

namespace {

// File dialogs run on the GUI thread only, so the provider and the conversions need no lock.
FileNameProvider& currentProvider() {
    static FileNameProvider provider;
    return provider;
}

FileNameConversions conversions;

// Who answered the last dialog, and the error that is not the system's to tell.
enum class Answerer { kSystem, kProvider, kNone };
Answerer lastAnswerer = Answerer::kSystem;
DWORD ownError = 0;

std::string filterBytes(const char* filter) {
    if (filter == nullptr) return std::string();
    const char* end = filter;
    while (end[0] != '\0' || end[1] != '\0') ++end;
    return std::string(filter, end + 2);
}

// The offset of the extension in `name` (past its last dot) when its last part from `fileOffset`
// holds one; else the name's end, as the dialogs give it.
std::size_t extensionOffset(const std::wstring& name, std::size_t fileOffset) {
    const std::size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos || dot < fileOffset ? name.size() : dot + 1;
}

// Writes `folder` + `last` into the record's file buffers; false, nothing written, when it does not
// fit. `extension` is the offset of the extension within `last`, or its end.
bool recordAnswer(OPENFILENAMEA& record, const std::string& folder, const std::string& last,
                  std::size_t extension) {
    const std::size_t size = folder.size() + last.size();
    if (record.lpstrFile == nullptr || size + 1 > record.nMaxFile || size > 0xFFFF) return false;
    const bool titled = record.lpstrFileTitle != nullptr;
    if (titled && last.size() + 1 > record.nMaxFileTitle) return false;
    std::memcpy(record.lpstrFile, folder.data(), folder.size());
    std::memcpy(record.lpstrFile + folder.size(), last.c_str(), last.size() + 1);
    record.nFileOffset = static_cast<WORD>(folder.size());
    record.nFileExtension = static_cast<WORD>(folder.size() + extension);
    if (titled) std::memcpy(record.lpstrFileTitle, last.c_str(), last.size() + 1);
    return true;
}

// The provider's answer, a name as the program holds it, split as the system's dialog splits its own.
bool recordNarrowAnswer(OPENFILENAMEA& record, const std::string& answer) {
    const std::size_t folder = folderLengthOfName(answer.c_str());
    const std::string last = answer.substr(folder);
    const std::size_t dot = last.find_last_of('.');
    return recordAnswer(record, answer.substr(0, folder), last,
                        dot == std::string::npos ? last.size() : dot + 1);
}

std::wstring wideOf(const char* name) {
    return name != nullptr ? conversions.toWide(name, CP_ACP) : std::wstring();
}

// The zero-separated pairs of a narrow filter, each converted, closed by an empty string.
std::wstring wideFilter(const char* filter) {
    std::wstring wide;
    if (filter == nullptr) return wide;
    for (const char* part = filter; *part != '\0'; part += std::strlen(part) + 1) {
        wide += conversions.toWide(part, CP_ACP);
        wide += L'\0';
    }
    wide += L'\0';
    return wide;
}

// The system's wide dialog on a wide copy of the record; its answer goes back into the record through
// the program's conversions, as are the folder and file it opens with.
BOOL runWideDialog(OPENFILENAMEA& record, bool save) {
    if (conversions.toWide == nullptr || conversions.toName == nullptr) {
        lastAnswerer = Answerer::kNone;
        ownError = CDERR_INITIALIZATION;
        return FALSE;
    }
    const std::wstring filter = wideFilter(record.lpstrFilter);
    const std::wstring title = wideOf(record.lpstrTitle);
    const std::wstring extension = wideOf(record.lpstrDefExt);
    const std::wstring folder = wideOf(record.lpstrInitialDir);
    // A narrow buffer of n bytes holds no name of more than n letters: the wide one needs no more.
    std::vector<wchar_t> file(record.lpstrFile != nullptr ? record.nMaxFile : 0, L'\0');
    if (!file.empty()) {
        const std::wstring initial = wideOf(record.lpstrFile);
        if (initial.size() < file.size())
            std::memcpy(file.data(), initial.c_str(), initial.size() * sizeof(wchar_t));
    }
    std::vector<wchar_t> fileTitle(record.lpstrFileTitle != nullptr ? record.nMaxFileTitle : 0, L'\0');

    OPENFILENAMEW wide = {};
    // The record's own size, so that the system judges a record of a wrong size as it would the narrow one.
    wide.lStructSize = record.lStructSize;
    wide.hwndOwner = record.hwndOwner;
    wide.hInstance = record.hInstance;
    wide.lpstrFilter = record.lpstrFilter != nullptr ? filter.c_str() : nullptr;
    wide.nFilterIndex = record.nFilterIndex;
    wide.lpstrFile = file.empty() ? nullptr : file.data();
    wide.nMaxFile = static_cast<DWORD>(file.size());
    wide.lpstrFileTitle = fileTitle.empty() ? nullptr : fileTitle.data();
    wide.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
    wide.lpstrInitialDir = record.lpstrInitialDir != nullptr ? folder.c_str() : nullptr;
    wide.lpstrTitle = record.lpstrTitle != nullptr ? title.c_str() : nullptr;
    wide.Flags = record.Flags;
    wide.lpstrDefExt = record.lpstrDefExt != nullptr ? extension.c_str() : nullptr;
    lastAnswerer = Answerer::kSystem;
    if (!(save ? GetSaveFileNameW(&wide) : GetOpenFileNameW(&wide))) return FALSE;
    record.nFilterIndex = wide.nFilterIndex;
    record.Flags = wide.Flags;
    if (!recordWideAnswer(record, std::wstring(file.data()), wide.nFileOffset)) {
        lastAnswerer = Answerer::kNone;
        ownError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::size_t folderLengthOfName(const char* name, unsigned codePage) {
    if (name == nullptr || conversions.toWide == nullptr || conversions.toName == nullptr) return 0;
    const std::wstring wide = conversions.toWide(name, codePage);
    const std::size_t separator = wide.find_last_of(L"\\/:");
    if (separator == std::wstring::npos) return 0;
    const std::string folder = conversions.toName(wide.substr(0, separator + 1), codePage, nullptr);
    // Bytes that are no text of the code page do not come back as they were: the name is then not
    // split at all rather than cut somewhere.
    return std::strncmp(folder.c_str(), name, folder.size()) == 0 ? folder.size() : 0;
}

DWORD getFileDialogError() {
    switch (lastAnswerer) {
        case Answerer::kProvider:
            return 0;
        case Answerer::kNone:
            return ownError;
        case Answerer::kSystem:
        default:
            return CommDlgExtendedError();
    }
}

void setFileNameProvider(FileNameProvider provider) {
    currentProvider() = std::move(provider);
}

void setFileNameConversions(const FileNameConversions& newConversions) {
    conversions = newConversions;
}

const FileNameConversions& fileNameConversions() {
    return conversions;
}

bool provideFileName(const FileNameRequest& request, std::optional<std::string>& answer) {
    const FileNameProvider& provider = currentProvider();
    if (!provider) return false;
    answer = provider(request);
    return true;
}

bool recordWideAnswer(OPENFILENAMEA& record, const std::wstring& answer, std::size_t fileOffset,
                      unsigned codePage) {
    if (conversions.toName == nullptr || fileOffset > answer.size()) return false;
    const std::size_t extension = extensionOffset(answer, fileOffset);
    const std::string folder = conversions.toName(answer.substr(0, fileOffset), codePage, nullptr);
    const std::string stem =
        conversions.toName(answer.substr(fileOffset, extension - fileOffset), codePage, nullptr);
    const std::string last = stem + conversions.toName(answer.substr(extension), codePage, nullptr);
    return recordAnswer(record, folder, last, stem.size());
}

BOOL runFileDialog(OPENFILENAMEA& record, bool save) {
    FileNameRequest request;
    request.save = save;
    request.title = record.lpstrTitle != nullptr ? record.lpstrTitle : "";
    request.extension = record.lpstrDefExt != nullptr ? record.lpstrDefExt : "";
    request.filter = filterBytes(record.lpstrFilter);
    request.initialDirectory = record.lpstrInitialDir != nullptr ? record.lpstrInitialDir : "";
    request.flags = record.Flags;
    request.owner = record.hwndOwner;
    std::optional<std::string> answer;
    if (!provideFileName(request, answer)) return runWideDialog(record, save);
    lastAnswerer = Answerer::kProvider;
    return answer && recordNarrowAnswer(record, *answer);
}
