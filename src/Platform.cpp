// What Platform.h offers on both systems alike, built on the calls of PlatformWindows.cpp and
// PlatformPosix.cpp.
#include "Platform.h"

#include <filesystem>
#include <string>
#include <type_traits>

namespace platform {

std::string fileNameOfName(const std::string& name) {
    return nameFromPath(pathFromName(name).filename());
}

std::string folderOfName(const std::string& name) {
    return nameFromPath(pathFromName(name).parent_path());
}

namespace {

// Where `text` may end without cutting a letter in two: before a UTF-8 continuation byte (Linux
// names are bytes, mostly UTF-8) or a UTF-16 low surrogate (Windows' wide text) it may not.
template <typename Text>
std::size_t letterStartAtOrBefore(const Text& text, std::size_t at) {
    using Unit = typename Text::value_type;
    const auto inside = [&text](std::size_t i) {
        const auto unit = static_cast<std::make_unsigned_t<Unit>>(text[i]);
        if constexpr (sizeof(Unit) == 1) return (unit & 0xc0u) == 0x80u;
        return unit >= 0xdc00u && unit <= 0xdfffu;
    };
    while (at > 0 && at < text.size() && inside(at)) --at;
    return at;
}

}  // namespace

std::string markedName(const std::string& name, const std::string& marker, bool beforeExtension) {
    const std::filesystem::path path = pathFromName(name);
    const std::filesystem::path extension = path.extension();
    const std::filesystem::path added = pathFromName(marker);
    const auto join = [&](const std::filesystem::path& stem) {
        // The folder part as the name gives it: on Windows a '/' stays a '/'.
        std::filesystem::path joined = path;
        joined.replace_filename(stem);
        if (beforeExtension) {
            joined += added;
            joined += extension;
        } else {
            joined += extension;
            joined += added;
        }
        return nameFromPath(joined);
    };
    const std::filesystem::path stem = path.stem();
    const std::string whole = join(stem);
    if (nameFits(whole)) return whole;
    const auto& stemText = stem.native();
    const std::size_t room = added.native().size();
    if (stemText.size() <= room) return whole;
    const std::size_t kept = letterStartAtOrBefore(stemText, stemText.size() - room);
    if (kept == 0) return whole;
    return join(std::filesystem::path(stemText.substr(0, kept)));
}

bool nameFits(const std::string& path) {
    const std::optional<NameLength> length = measureName(path);
    return length && length->fits();
}

FileKind fileKind(const std::string& path) {
    std::string ignored;
    return fileKind(path, ignored);
}

}  // namespace platform
