#pragma once
// The bundled example sets of examples/, copied into a test's folder for a console run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"

inline constexpr const char* kExample = "bulk_cu_20kev";

// Sets `key` in a parameter file of an example set.
inline void setKey(const std::filesystem::path& file, const std::string& key, const std::string& value) {
    std::string text = readTextFile(file);
    const std::size_t at = text.find("\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    text.replace(at + 1, text.find('\n', at + 1) - at - 1, key + "=" + value);
    writeTextFile(file, text);
}

// Copies the example set `example` into `folder` and sets its electron count.
inline void copyExample(const std::filesystem::path& folder, const std::string& electrons,
                        const std::string& example = kExample) {
    for (const char* suffix : {".sim", ".sam", ".mdl", ".mic", ".par", ".rp"}) {
        const std::string name = example + suffix;
        std::filesystem::copy_file(std::filesystem::path(QUILLON_SOURCE_DIR) / "examples" / name,
                                   folder / name);
    }
    setKey(folder / (example + ".par"), "ElectronNbr", electrons);
}

// Names of the files a run of `example` wrote in `folder`, in directory order.
inline std::vector<std::string> resultFiles(const std::filesystem::path& folder,
                                            const std::string& example = kExample) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(example + "_", 0) == 0) names.push_back(name);
    }
    return names;
}

// Files that a run keeps beside its results only while it runs (temporaries, the folder probe, the
// run lock), anywhere under `folder`: none may stay after a run, whatever its end.
inline std::vector<std::string> leftoverFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        for (const std::string end : {".tmp", ".probe", ".lock"})
            if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
                names.push_back(name);
    }
    return names;
}
