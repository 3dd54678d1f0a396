#include "dialogs/FileNameProvider.h"

#include <utility>

namespace {

// File dialogs run on the GUI thread only, so the provider needs no lock.
FileNameProvider& currentProvider() {
    static FileNameProvider provider;
    return provider;
}

}  // namespace

void setFileNameProvider(FileNameProvider provider) {
    currentProvider() = std::move(provider);
}

bool provideFileName(const FileNameRequest& request, std::optional<std::string>& answer) {
    const FileNameProvider& provider = currentProvider();
    if (!provider) return false;
    answer = provider(request);
    return true;
}
