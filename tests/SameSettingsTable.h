#pragma once
// The test of a comparison that tells whether two sets of settings are the same, against the parameter
// file that holds them: a table of changes, one setting each, that the comparison must see.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "TestFiles.h"
#include "options/Version.h"

// The text of the parameter file of `version` that `Options` writes of `settings`, handed to it with
// `set`.
template <class Options, class Settings>
std::string writtenFileText(Settings& settings, void (Options::*set)(Settings*),
                            const Version& version = currentProgramVersion) {
    TestFolder folder;
    Options writer(version);
    (writer.*set)(&settings);
    writer.write(folder / "written");
    EXPECT_TRUE(writer.isFileOk());
    return readTextFile(folder / "written");
}

// A named change of one setting.
template <class Settings>
using SettingsChange = std::pair<const char*, void (*)(Settings&)>;

// The lines "Key=value" of a parameter file's text, by key; the comment lines and the version line are
// left out.
inline std::map<std::string, std::string> keyValueLines(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (line.rfind("***", 0) == 0 || equals == std::string::npos || line.rfind("Version=", 0) == 0)
            continue;
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Each change makes settings that are not the same as `reference`, whichever is asked (`same`).
template <class Settings, std::size_t kCount, class Same>
void expectEachChangeSeen(const Settings& reference, const SettingsChange<Settings> (&changes)[kCount],
                          Same same) {
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Settings changed(reference);
        change(changed);
        EXPECT_FALSE(same(reference, changed));
        EXPECT_FALSE(same(changed, reference));
    }
}

// The same for changes named by the key of the file (`written` gives the file's text) that hold the
// setting: each alters that key's line and no other; and every key of the file has its change, so that
// a key the file gains fails the test until its change is listed.
template <class Settings, std::size_t kCount, class Same, class Written>
void expectEachFileValueSeen(const Settings& reference, const SettingsChange<Settings> (&changes)[kCount],
                             Same same, Written written) {
    Settings unchanged(reference);
    const std::map<std::string, std::string> referenceFile = keyValueLines(written(unchanged));
    std::set<std::string> listed;
    for (const auto& [key, change] : changes) {
        SCOPED_TRACE(key);
        listed.insert(key);
        Settings changed(reference);
        change(changed);
        std::map<std::string, std::string> changedFile = keyValueLines(written(changed));
        ASSERT_EQ(changedFile.count(key), 1u);
        EXPECT_NE(changedFile[key], referenceFile.at(key));
        changedFile[key] = referenceFile.at(key);
        EXPECT_EQ(changedFile, referenceFile) << "the change reaches another key of the file";
    }
    for (const auto& [key, value] : referenceFile)
        EXPECT_EQ(listed.count(key), 1u) << key << " is not listed";
    expectEachChangeSeen(reference, changes, same);
}
