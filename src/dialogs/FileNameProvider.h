#pragma once
// Seam of the functions that ask the user for a file name (the open and save file dialogs of the
// views and of the File commands): while a provider is set, they take its answer instead of showing
// a dialog. Only the GUI tests set one; the program never does.
#include <functional>
#include <optional>
#include <string>

struct FileNameRequest {
    bool save = false;      // a file to write, else one to read
    std::string title;      // the title the dialog would show
    std::string extension;  // the default extension, without the dot
};

// The chosen path, or none for a dialog that the user cancelled.
using FileNameProvider = std::function<std::optional<std::string>(const FileNameRequest&)>;

// Sets the provider; an empty function puts the file dialogs back.
void setFileNameProvider(FileNameProvider provider);

// With a provider set: stores its answer for `request` in `answer` and returns true. Without one:
// returns false, and the caller shows its dialog.
bool provideFileName(const FileNameRequest& request, std::optional<std::string>& answer);
