// What the check of names (tests/check_names.py) finds in a source that the native tree compiles,
// through the compiler's own view of it (tests/check_names.query): every line that ends in "expect"
// holds one form that it refuses, and no other line holds one: the line of the narrow text handed
// for a path, of the path turned into text or streamed, of the search or test. The check compiles
// it, so it compiles; never linked. Its lines keep the shapes they test, so the formatter leaves them.
// clang-format off
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "DebugLog.h"
#include "Names.h"
#include "Platform.h"
#include "options/NameHelpers.h"

namespace fs = std::filesystem;

namespace fixture {

// The library's narrow text of a path.
std::string narrowTexts(const std::filesystem::path& path) {
    std::string all = path.string();  // expect
    all += path.u8string();  // expect
    all += path.parent_path().generic_string();  // expect
    all += path.generic_u8string();  // expect
    all += path.c_str();  // expect
    all += path.native();  // expect
    const std::string converted = path;  // expect
    // Never path.string() here: a comment says what it likes.
    return all + converted + platform::nameFromPath(path);
}

// Paths made from narrow text.
std::filesystem::path madePaths(const std::string& name) {
    const std::filesystem::path a = std::filesystem::path(name);  // expect
    const std::filesystem::path b = std::filesystem::u8path(name);  // expect
    const std::filesystem::path c = name;  // expect
    const std::filesystem::path d("data/" + name);  // expect
    const std::filesystem::path e(name.c_str());  // expect
    const std::filesystem::path f{std::string_view(name)};  // expect
    const std::filesystem::path g(name.begin(), name.end());  // expect
    const fs::path h = fs::path(name);  // expect
    const auto i = static_cast<std::filesystem::path>(name);  // expect
    const std::filesystem::path j(std::wstring(name.begin(), name.end()));  // expect
    // Made through the pair, or of the program's own literals: no finding.
    const std::filesystem::path k = platform::pathFromName(name);
    const std::filesystem::path l = "data";
    const std::filesystem::path none;
    return a / b / c / d / e / f / g / h / i / j / k / l / none;
}

// A helper of ours that takes a path, as a folder of temporaries to clean up.
int removeLeftoversIn(const std::filesystem::path& folder);

// Narrow text handed where a path is taken: the library makes the path by its own conversion.
int namesForPaths(const std::filesystem::path& folder, const std::string& name, const Run& run) {
    int count = 0;
    if (std::filesystem::exists(name)) ++count;  // expect
    std::filesystem::create_directories(name + "/out");  // expect
    if (fs::is_regular_file(name)) ++count;  // expect
    count += removeLeftoversIn(platform::folderOfName(name));  // expect
    count += removeLeftoversIn(run.nameOfRun());  // expect
    const std::filesystem::directory_entry entry(name);  // expect
    if (folder == name) ++count;  // expect
    const std::filesystem::path e = folder / name;  // expect
    const std::filesystem::path f = folder / "data" / (name + ".csv");  // expect
    const std::filesystem::path g = name / folder;  // expect
    const std::filesystem::path h = run.folderOfRun() /
                                    name;  // expect
    const std::filesystem::path i = underFolder(folder, name);
    std::filesystem::path j = folder;
    j.replace_filename(name);  // expect
    j.replace_extension(name.substr(name.size() - 4));  // expect
    // Through the pair, or the program's own literals: no finding.
    if (std::filesystem::exists(platform::pathFromName(name))) ++count;
    count += removeLeftoversIn(platform::pathFromName(platform::folderOfName(name)));
    const std::filesystem::path k = folder / "data" / "table.csv";
    const std::filesystem::path l = platform::pathFromName(name) / platform::pathFromName(name + ".csv");
    const std::filesystem::path m = std::filesystem::current_path() / "data" / platform::pathFromName(name);
    const std::filesystem::path n = folder.parent_path() / folder.filename();
    j.replace_extension(".csv");
    j.replace_extension();
    const double half = static_cast<double>(name.size()) / 2.0;
    return count + static_cast<int>(half) + static_cast<int>(entry.exists()) +
           static_cast<int>((e / f / g / h / i / j / k / l / m / n).empty());
}

// Narrow text joined to or put in a path by the path's own members.
std::filesystem::path joinedPaths(const std::string& name) {
    auto path = platform::pathFromName(name);
    path /= name;  // expect
    path += name;  // expect
    path.append(name);  // expect
    path.concat(name.c_str());  // expect
    path.assign(name);  // expect
    path = name;  // expect
    if (path.compare(name) == 0) path += ".csv";  // expect
    // The program's own literals and other paths: no finding.
    path /= "data";
    path += ".csv";
    path += '~';
    path /= platform::pathFromName(name);
    path = platform::pathFromName(name);
    return path;
}

// Paths streamed by the library, whatever their declaration says, beside the debug log's records,
// which take them through the pair.
void streamedPaths(const std::filesystem::path& path, const Run& run) {
    std::ostringstream text;
    text << "Cannot read " << path << ": no such file";  // expect
    const auto folder = run.folderOfRun();
    std::cerr << "Left "
              << folder;  // expect
    text << fs::path("data") << '\n';  // expect
    // Through the pair, or into a record of the debug log: no finding.
    text << path.empty() << platform::nameFromPath(folder) << run.nameOfRun();
    LOG_ERROR("streamedPaths") << "Cannot read " << path;
    LogRecord record(__FILE__, __LINE__, "streamedPaths", kLogError);
    record << path.parent_path();
}

// Names searched, replaced or tested by their bytes, by the literal or by a constant named for it.
constexpr char kSeparator = '\\';
const std::string kSeparators = "\\/";
constexpr std::string_view kKey = "Version=";
std::size_t splitNames(std::string name, const std::wstring& wide) {
    std::size_t at = name.find_last_of("\\/");  // expect
    at += name.rfind('/');  // expect
    at += name.find('\\');  // expect
    at += name.find(R"(\)");  // expect
    at += name.find("é") + name.find("/");  // expect
    at += name.find(kSeparator);  // expect
    at += name.find_first_of(kSeparators);  // expect
    at += static_cast<std::size_t>(std::count(name.begin(), name.end(), '/'));  // expect
    std::replace(name.begin(), name.end(), '\\', '/');  // expect
    name.replace(at, 1, "/");  // expect
    if (name.back() == '\\') ++at;  // expect
    if ('/' != name[0]) ++at;  // expect
    if (name[at] == kSeparator) ++at;  // expect
    if (std::strrchr(name.c_str(), '\\') != nullptr) ++at;  // expect
    switch (name[0]) {
        case '\\':  // expect
            ++at;
    }
    switch (name[1]) {
        case kSeparator:  // expect
            ++at;
    }
    // The program's own text, wide text and other bytes: no finding.
    at += name.find('\n') + name.find("=") + name.find_first_of(" \t") + name.find(kKey);
    if (!wide.empty() && wide.back() == L'\\') ++at;
    at += wide.find_last_of(L"\\/") + wide.find(L'/');
    const std::string joined = name + "\\" + name + '/';
    return at + joined.size();
}

// What only Windows compiles: the compiler here never sees it, the text rules read it.
#ifdef _WIN32
std::string windowsName(const std::filesystem::path& path) {
    return path.string();  // expect
}
#endif
#ifndef _WIN32
std::string posixName(const std::filesystem::path& path) {
    return platform::nameFromPath(path);
}
#else
std::string posixName(const std::filesystem::path& path) {
    return path.generic_string();  // expect
}
#endif

}  // namespace fixture
// clang-format on
