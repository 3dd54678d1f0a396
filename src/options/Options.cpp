#include "options/Options.h"

#include <system_error>

#include "DebugLog.h"
#include "Platform.h"
#include "options/OptionsHelpers.h"
#include "options/OutputFile.h"

namespace {

// True when the file has a line that is neither blank nor part of the comment header. Every file
// without a version line has one, in whatever format; a file cut inside its header has none.
bool holdsSettingLine(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    bool found = false;
    forEachTrimmedLine(file, [&found](const std::string& line) { found = found || line[0] != '*'; });
    return found;
}

}  // namespace

Options::Options(const Version& version) : version_(version) {}

void Options::read(const std::filesystem::path& path) {
    fileOk_ = false;
    refused_ = false;
    holdsNoSettings_ = false;
    failureReason_.clear();
    filePath_ = path;
    folder_ = path.parent_path();
    // Checked before the file is opened: a device may never end, and opening a pipe waits for a writer.
    // A file that cannot be opened would read as an empty one, "cut short", and a name that the system
    // cannot look into as no file at all: the user is told the system's cause instead.
    const std::string name = platform::nameFromPath(path);
    std::string refusal =
        platform::holdsUnusableLetters(name) ? kUnusableNameCause : whyNotARegularFile(name);
    if (!refusal.empty()) {
        LOG_ERROR("Options::read") << "Not a regular file (" << refusal << "): " << path;
    } else {
        refusal = whyNotReadable(name);
        if (!refusal.empty()) LOG_ERROR("Options::read") << "Cannot read " << path << ": " << refusal;
    }
    if (!refusal.empty()) {
        failureReason_ = refusal;
        refused_ = true;
        return;
    }
    try {
        readVersionFromFile(path);
        if (version_ <= fileVersion_1_1_1) {
            std::error_code error;
            if (std::filesystem::is_regular_file(path, error) && !holdsSettingLine(path)) {
                LOG_ERROR("Options::read")
                    << "The file holds no version line and no setting (cut short?): " << path;
                failureReason_ = "it holds no Version line and no setting (cut short?)";
                return;
            }
            readBeforeFileVersion(path);
        } else {
            readWithFileVersion(path);
        }
    } catch (const UnreadableFile& error) {
        LOG_ERROR("Options::read") << "Cannot read " << path << ": " << error.what();
        failureReason_ = error.what();
        refused_ = true;
        return;
    }
    if (fileOk_) {
        failureReason_.clear();
    } else if (failureReason_.empty()) {
        failureReason_ = describeUnreadableFile(path, version_ <= fileVersion_1_1_1);
    }
}

std::string Options::whyNotARegularFile(const std::string& name) {
    // Asked of the system itself: the library's status takes Windows' devices (NUL, CON ...) and a
    // pipe seen through Wine for names that hold nothing, and opening one reads as an empty file.
    switch (platform::fileKind(name)) {
        case platform::FileKind::kFolder:
            return "it is a folder, not a file";
        case platform::FileKind::kOther:
            return "it is not a regular file (a device, pipe or socket)";
        default:
            return "";
    }
}

std::string Options::whyNotReadable(const std::string& name) {
    std::string cause;
    switch (platform::fileKind(name, cause)) {
        case platform::FileKind::kUnknown:
            return cause;
        case platform::FileKind::kRegular:
            return platform::whyNotReadable(name);
        default:
            return "";
    }
}

std::string Options::describeUnreadableFile(const std::filesystem::path& path, bool oldFormat) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "it is a folder, not a file";
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) return "it cannot be opened for reading";
    if (oldFormat) return "it has no Version line and does not read as a file of the old format (1.1.1)";
    return "it cannot be read";
}

void Options::write(const std::filesystem::path& path) {
    if (version_ <= fileVersion_1_1_1) {
        writeBeforeFileVersion(path);
    } else {
        writeWithFileVersion(path);
    }
}

void Options::readVersionFromFile(const std::filesystem::path& path) {
    version_ = defaultFileVersion;
    version_.readFromFile(path);
    if (version_ != currentProgramVersion) {
        LOG_INFO("Options::readVersionFromFile") << "File version   : " << version_.toString();
        LOG_INFO("Options::readVersionFromFile") << "Program version: " << currentProgramVersion.toString();
    }
}

void Options::writeFileVersion(std::ostream& out) const {
    version_.write(out);
}

bool Options::fileExists(const std::string& name) {
    return platform::fileKind(name) != platform::FileKind::kNothing;
}

bool Options::openForReading(std::ifstream& file, const std::filesystem::path& path) {
    // Some systems open a folder as a stream that then reads as an empty file; an empty file name
    // joined to a folder must fail here instead of "reading" successfully.
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        file.open(path, std::ios::in | std::ios::binary);
        if (file.is_open()) return true;
    }
    LOG_ERROR("Options::openForReading") << "Cannot open file for reading: " << path;
    return false;
}

bool Options::openForWriting(OutputFile& file, const std::filesystem::path& path) {
    const std::string name = platform::nameFromPath(path);
    if (file.open(name, "Parameter file is: ", "Options::write")) return true;
    LOG_ERROR("Options::openForWriting") << "Cannot open file for writing: " << name;
    return false;
}

bool Options::finishWriting(OutputFile& file, const std::filesystem::path&) {
    return file.commit();
}

bool Options::refusesUnwritableName(const std::filesystem::path& path, const std::string& key,
                                    const std::string& name, const std::string& cause, const char* where) {
    if (cause.empty()) return false;
    const std::string file = platform::nameFromPath(path);
    LOG_ERROR(where) << "Not written, " << file << ": " << key << " " << name << ": " << cause;
    noteOutputFileFailure(file, key + " " + name + ": " + cause);
    return true;
}
