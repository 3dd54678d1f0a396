#include "framework/FileNameProvider.h"

#include <cstring>
#include <utility>

namespace {

// File dialogs run on the GUI thread only, so the provider needs no lock.
FileNameProvider& currentProvider() {
    static FileNameProvider provider;
    return provider;
}

std::string filterBytes(const char* filter) {
    if (filter == nullptr) return std::string();
    const char* end = filter;
    while (end[0] != '\0' || end[1] != '\0') ++end;
    return std::string(filter, end + 2);
}

bool lastAnsweredByProvider = false;

}  // namespace

DWORD getFileDialogError() {
    return lastAnsweredByProvider ? 0 : CommDlgExtendedError();
}

void setFileNameProvider(FileNameProvider provider) {
    currentProvider() = std::move(provider);
}

bool provideFileName(const FileNameRequest& request, std::optional<std::string>& answer) {
    const FileNameProvider& provider = currentProvider();
    if (!provider) return false;
    answer = provider(request);
    return true;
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
    lastAnsweredByProvider = provideFileName(request, answer);
    if (!lastAnsweredByProvider) return save ? GetSaveFileNameA(&record) : GetOpenFileNameA(&record);
    if (!answer || record.lpstrFile == nullptr || answer->size() + 1 > record.nMaxFile) return FALSE;
    std::memcpy(record.lpstrFile, answer->c_str(), answer->size() + 1);
    const std::size_t slash = answer->find_last_of("\\/");
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = answer->find_last_of('.');
    record.nFileOffset = static_cast<WORD>(name);
    record.nFileExtension =
        static_cast<WORD>(dot == std::string::npos || dot < name ? answer->size() : dot + 1);
    if (record.lpstrFileTitle != nullptr && record.nMaxFileTitle > answer->size() - name)
        std::memcpy(record.lpstrFileTitle, answer->c_str() + name, answer->size() - name + 1);
    return TRUE;
}
