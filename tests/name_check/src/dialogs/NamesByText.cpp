// What the text rules of the check of names (tests/check_names.cmake) find in a source that the native
// tree does not compile (the graphical program's): every line that ends in "expect" holds one form
// that they refuse, and no other line holds one. Never compiled. Its lines keep the shapes they test
// (a statement over two lines), so the formatter leaves them.
// clang-format off
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "DebugLog.h"
#include "Names.h"
#include "Platform.h"

namespace fixture {

// The library's narrow text of a path.
std::string narrowTexts(const std::filesystem::path& path) {
    std::string all = path.string();  // expect
    all += path.u8string();  // expect
    all += path.parent_path().generic_string();  // expect
    const std::string both = "a//b" + path.string();  // expect
    // Never path.string() here: a comment says what it likes.
    return all + platform::nameFromPath(path);
}

// Paths made from narrow text, and joined with it.
std::filesystem::path madePaths(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path a = std::filesystem::path(name);  // expect
    const std::filesystem::path b = std::filesystem::u8path(name);  // expect
    const std::filesystem::path c = name;  // expect
    const std::filesystem::path d("data/" + name);  // expect
    const std::filesystem::path e = folder / name;  // expect
    const std::filesystem::path f = folder / "data" / (name + ".csv");  // expect
    const std::filesystem::path g = name / folder;  // expect
    const std::filesystem::path h = platform::pathFromName(name).parent_path() / name;  // expect
    const std::filesystem::path i = Run().folderOfRun() / name;  // expect
    const std::filesystem::path j = folder /  // expect
                                    (name + ".csv");
    // Made through the pair, or of the program's own literals: no finding.
    const std::filesystem::path k = folder / "data" / "table.csv";
    const std::filesystem::path l = platform::pathFromName(name) / platform::pathFromName(name + ".csv");
    const std::filesystem::path m = std::filesystem::current_path() / "data" / platform::pathFromName(name);
    const std::filesystem::path n = folder.parent_path() / folder.filename();
    const std::filesystem::path none;
    const std::filesystem::path empty = std::filesystem::path();
    const double half = static_cast<double>(name.size()) / 2.0;
    return half > 1 ? k / l / m / n / none / empty / a / b / c / d / e / f / g / h / i / j : k;
}

// Paths streamed by the library, beside the debug log's records, which take them through the pair.
void streamedPaths(const std::filesystem::path& path, const Run& run) {
    std::ostringstream text;
    text << "Cannot read " << path << ": no such file";  // expect
    text << "Cannot read "
         << path.parent_path();  // expect
    std::cout << run.folderOfRun() << '\n';  // expect
    std::cout << platform::pathFromName("x") << '\n';  // expect
    text << path.empty() << platform::nameFromPath(path) << run.nameOfRun();
    LOG_ERROR("streamedPaths") << "Cannot read " << path;
    LOG_WARNING("streamedPaths")
        << "Left " << path.parent_path() << " as it is";
    LogRecord record(__FILE__, __LINE__, "streamedPaths", kLogError);
    record << path;
}

// A name of the same word that is narrow text in another function streams as it is.
void streamedName(std::ostream& out, const std::string& path) {
    out << path << '\n';
}

// Names searched, replaced or tested by their bytes.
std::size_t splitNames(std::string name, const std::wstring& wide) {
    std::size_t at = name.find_last_of("\\/");  // expect
    at += name.rfind('/');  // expect
    at += name.find('\\');  // expect
    std::replace(name.begin(), name.end(), '\\', '/');  // expect
    name.replace(at, 1, "/");  // expect
    if (name.back() == '\\') ++at;  // expect
    if ('/' != name[0]) ++at;  // expect
    if (std::strrchr(name.c_str(), '\\') != nullptr) ++at;  // expect
    switch (name[0]) {
        case '\\':  // expect
            ++at;
    }
    // The program's own text, wide text and other bytes: no finding.
    at += name.find('\n') + name.find("=") + name.find_first_of(" \t");
    if (!wide.empty() && wide.back() == L'\\') ++at;
    at += wide.find_last_of(L"\\/") + wide.find(L'/');
    const std::string joined = name + "\\" + name;
    return at + joined.size();
}

}  // namespace fixture
// clang-format on
