#pragma once
// Garbled parameter files for the robustness tests of every reader: truncations of a valid file,
// random bytes (fixed seeds, so a failure replays), very long lines and lines of separators. Each is
// offered once as it is and once behind a version line, so both the current-format and the old-format
// reader see it.
#include <cstddef>
#include <random>
#include <string>

#include "TestFiles.h"

// Makes a folder the working folder for its lifetime: readers that create output folders from a
// garbled base file name must do so below a test's own folder.
class ScopedWorkingFolder {
  public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() {
        std::error_code error;
        std::filesystem::current_path(previous_, error);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

// `truncations` cuts spread over the valid text and `randomFiles` noise files (each also spliced
// into the valid text) are offered; readers whose every read is costly may ask for fewer.
template <typename ReadFile>
void forEachGarbledFile(const std::string& validText, const std::filesystem::path& path, ReadFile&& readFile,
                        int randomFiles = 40, std::size_t truncations = 64) {
    auto offer = [&](const std::string& text) {
        for (const std::string& prefix : {std::string(), std::string("Version=1.7.1\n")}) {
            // A new file each time: truncating a file that was just written waits for the disk on
            // some file systems.
            std::error_code error;
            std::filesystem::remove(path, error);
            writeTextFile(path, prefix + text);
            readFile(path);
        }
    };
    for (std::size_t cut = 0; cut < truncations; ++cut)
        offer(validText.substr(0, validText.size() * cut / truncations));
    std::mt19937 random(20261214);
    for (int file = 0; file < randomFiles; ++file) {
        std::string text(random() % 2048, '\0');
        for (char& c : text) c = static_cast<char>(random() % 256);
        offer(text);
        // The same noise spliced into the valid file's lines keeps keys in front of garbage values.
        std::string spliced = validText;
        for (int cut = 0; cut < 8 && !spliced.empty(); ++cut) {
            spliced.insert(random() % spliced.size(), text.substr(0, random() % 16));
        }
        offer(spliced);
    }
    const std::string longRun(1 << 18, 'x');
    offer(longRun);
    offer(longRun + "=" + longRun + "\n");
    offer(std::string(1 << 16, '=') + "\n" + std::string(1 << 16, ' ') + "\n" + std::string(1 << 16, '*'));
    offer(validText + "\n" + longRun + "\n" + validText);
    std::string withLongValues;
    for (std::size_t start = 0, end; start < validText.size(); start = end + 1) {
        end = validText.find('\n', start);
        if (end == std::string::npos) end = validText.size();
        const std::string line = validText.substr(start, end - start);
        const std::size_t separator = line.find('=');
        withLongValues +=
            separator == std::string::npos ? line : line.substr(0, separator + 1) + longRun.substr(0, 5000);
        withLongValues += '\n';
    }
    offer(withLongValues);
    offer(std::string("\0\0\0=\0\n", 6) + validText);
}
