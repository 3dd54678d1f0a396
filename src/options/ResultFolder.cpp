// The result folder: set-up's checks of it (the folder made and tried with a probe as long as the
// run's longest result name, the earlier result files that must be replaceable), and the sweep of
// the temporaries that an ended process left there.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "Platform.h"
#include "options/OutputFile.h"
#include "options/OutputFileShared.h"

using namespace outputfiles;

namespace {

// SplitMix64's finaliser (Steele, Lea and Flood 2014): every input bit reaches every output bit.
std::uint64_t mixBits(std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

}  // namespace

FileStatus checkReplaceable(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // What the writers refuse when they open the file, refused before the run's first electron.
        const platform::FileKind kind = platform::fileKind(name);
        if (kind == platform::FileKind::kFolder || kind == platform::FileKind::kOther) {
            const char* cause = kind == platform::FileKind::kFolder ? "is a folder" : "is not a regular file";
            LOG_ERROR("checkReplaceable") << "Cannot write " << name << ": " << cause;
            return FileStatus::failure("cannot write the result file " + name + ": " + cause);
        }
        const std::string cause = whyNotReplaceable(name);
        if (cause.empty()) continue;
        LOG_ERROR("checkReplaceable") << "Cannot replace " << name << ": " << cause;
        return FileStatus::failure("cannot replace the result file " + name + ": " + withAdvice(cause));
    }
    return FileStatus::success();
}

namespace {

FileStatus refuseResultFolder(const std::string& baseFilename, const std::string& cause) {
    const std::filesystem::path folder = platform::pathFromName(baseFilename).parent_path();
    const std::string shown = folder.empty() ? "." : platform::nameFromPath(folder);
    LOG_ERROR("refuseResultFolder") << "Cannot create folders from base filename: " << shown;
    LOG_ERROR("refuseResultFolder") << "Exception info: " << cause;
    return FileStatus::failure("cannot write the result files in the folder " + shown + ": " + cause);
}

}  // namespace

FileStatus makeResultFolder(const std::string& baseFilename) {
    // Before any folder is made: the letters a name cannot hold are those of the base name's folders too.
    if (platform::holdsUnusableLetters(baseFilename))
        return FileStatus::failure("cannot write the result files " + baseFilename + ": " +
                                   kUnusableNameCause);
    // Nor one that Windows would make under another name, where no result file could then be written.
    if (platform::leadsThroughUnmakeableFolder(baseFilename))
        return refuseResultFolder(baseFilename, kUnmakeableFolderCause);
    const std::filesystem::path folder = platform::pathFromName(baseFilename).parent_path();
    if (folder.empty()) return FileStatus::success();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::error_code ignored;
    if (std::filesystem::is_directory(folder, ignored)) return FileStatus::success();
    return refuseResultFolder(baseFilename,
                              std::filesystem::exists(folder, ignored) ? "is not a folder" : error.message());
}

FileStatus prepareResultFolder(const std::string& baseFilename, const std::string& longestResultName) {
    FileStatus folder = makeResultFolder(baseFilename);
    if (!folder.ok()) return folder;
    const std::string probe = resultFolderProbeName(baseFilename, longestResultName);
    std::string cause;
    // Listed as a temporary while it exists: a signal meanwhile removes it, as nothing else would.
    const platform::FileHandle file = createPending(probe, cause);
    if (file == platform::kNoFile) return refuseResultFolder(baseFilename, cause);
    platform::closeFile(file, cause);
    removePending(probe);
    return FileStatus::success();
}

std::string resultFolderProbeName(const std::string& baseFilename, const std::string& longestResultName) {
    // Exactly as long as the longest result file name, so that a base name too long for the file
    // system is refused here, and one that fits is not: the unique part is of fixed width, and what
    // stands before it is the result name's own ASCII, never a part of a letter of the base name.
    const std::string unique = "-" + processInstance() + ".probe";
    const std::string added =
        longestResultName.substr(std::min(baseFilename.size(), longestResultName.size()));
    return baseFilename + added.substr(0, added.size() > unique.size() ? added.size() - unique.size() : 0) +
           unique;
}

const std::string& processInstance() {
    static const std::string instance = [] {
        // The clock alone would do on most systems; the random device covers two processes started
        // within the clock's resolution, the clock a random device that repeats itself.
        std::random_device device;
        const std::uint64_t drawn = (std::uint64_t(device()) << 32) ^ device();
        const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        const std::uint64_t mixed = mixBits(drawn ^ mixBits(static_cast<std::uint64_t>(now)));
        static const char digits[] = "0123456789abcdef";
        std::string text(kProcessInstanceLength, '0');
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = digits[(mixed >> (4 * i)) & 0xf];
        return text;
    }();
    return instance;
}

bool isProcessInstance(const std::string& text) {
    return text.size() == kProcessInstanceLength &&
           text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::vector<std::string> removeTemporariesOf(const std::string& folder, std::uint64_t processId,
                                             const std::string& instance) {
    if (!isProcessInstance(instance)) return {};
    const std::string prefix = temporaryPrefix(processId, instance);
    const std::string extension = kTemporaryExtension;
    std::vector<std::string> removed;
    std::error_code error;
    for (std::filesystem::directory_iterator it(platform::pathFromName(folder.empty() ? "." : folder), error),
         end;
         !error && it != end; it.increment(error)) {
        // A name that the code page cannot hold is none of ours: its '?' matches no prefix.
        const std::string name = platform::nameFromPath(it->path().filename());
        if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            !endsWith(name, extension))
            continue;
        const std::string serial = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
        if (serial.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        const std::string path =
            platform::nameFromPath(platform::pathFromName(folder) / it->path().filename());
        if (platform::removeFile(path)) removed.push_back(path);
    }
    return removed;
}
