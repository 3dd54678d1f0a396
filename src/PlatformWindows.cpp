// The Windows side of Platform.h: Win32 calls only here and in the graphical program.
#ifdef _WIN32
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>

#include "Platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform {

std::string executablePath() {
    char buffer[2048] = {};
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    return std::string(buffer, n < sizeof(buffer) ? n : sizeof(buffer) - 1);
}

std::tm localTime(std::time_t t) {
    std::tm result{};
    localtime_s(&result, &t);
    return result;
}

std::uint64_t currentThreadId() {
    return GetCurrentThreadId();
}

bool textIsUtf8() {
    return GetACP() == CP_UTF8;
}

namespace {

// A long path's prefix ("\\?\C:\..."), the one place where a name may hold '?'.
const char kLongPathPrefix[] = "\\\\?\\";

bool hasLongPathPrefix(const std::string& name) {
    return name.compare(0, sizeof(kLongPathPrefix) - 1, kLongPathPrefix) == 0;
}

// The name's wide text in `codePage`; false when its bytes are no text of the code page.
bool widen(const std::string& name, UINT codePage, std::wstring& wide) {
    wide.clear();
    if (name.empty()) return true;
    const int size = static_cast<int>(name.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, name.data(), size, &wide[0], length) == length;
}

bool isUtf8(UINT codePage) {
    return codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8);
}

// The wide text with each lone half of a surrogate pair as '?': a wide name or a typed text may hold
// one, no code page does, and UTF-8's own stand-in (U+FFFD) is a letter that a name may hold.
std::wstring withLoneSurrogatesAsQuestionMarks(std::wstring wide) {
    const auto isHigh = [](wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    const auto isLow = [](wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (isHigh(wide[i]) && i + 1 < wide.size() && isLow(wide[i + 1])) {
            ++i;
        } else if (isHigh(wide[i]) || isLow(wide[i])) {
            wide[i] = L'?';
        }
    }
    return wide;
}

}  // namespace

std::wstring wideFromName(const std::string& name, unsigned codePage) {
    std::wstring wide;
    if (widen(name, codePage, wide)) return wide;
    // Bytes that are no text of the code page: each becomes the system's stand-in, so that the name
    // leads nowhere rather than to some other file (holdsUnusableLetters refuses it beforehand).
    const int size = static_cast<int>(name.size());
    const int length = MultiByteToWideChar(codePage, 0, name.data(), size, nullptr, 0);
    wide.assign(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(codePage, 0, name.data(), size, &wide[0], length);
    return wide;
}

std::string nameFromWide(const std::wstring& wide, unsigned codePage, bool* exact) {
    if (exact != nullptr) *exact = true;
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    // A string, not one char: Wine takes a two-byte code page's stand-in as up to two bytes, and a
    // char alone made "café" "caf" and a NUL under code page 932.
    const char standIn[] = "?";
    if (isUtf8(codePage)) {
        // UTF-8 holds every letter; only a lone half of a surrogate pair has no form there.
        const std::wstring* text = &wide;
        std::wstring replaced;
        int length = WideCharToMultiByte(codePage, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr, 0,
                                         nullptr, nullptr);
        if (length <= 0) {
            if (exact != nullptr) *exact = false;
            replaced = withLoneSurrogatesAsQuestionMarks(wide);
            text = &replaced;
            length = WideCharToMultiByte(codePage, 0, text->data(), size, nullptr, 0, nullptr, nullptr);
        }
        if (length <= 0) return std::string(wide.size(), standIn[0]);
        std::string name(static_cast<std::size_t>(length), '\0');
        WideCharToMultiByte(codePage, 0, text->data(), size, &name[0], length, nullptr, nullptr);
        return name;
    }
    // Never a look-alike ("best fit": alpha as "a"), which would lead to another file: a letter that
    // the code page cannot hold becomes '?', which no file name holds.
    BOOL standInUsed = FALSE;
    const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                           standIn, &standInUsed);
    if (length <= 0) {
        if (exact != nullptr) *exact = false;
        return std::string(wide.size(), standIn[0]);
    }
    std::string name(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, &name[0], length, standIn,
                        &standInUsed);
    if (exact != nullptr && standInUsed) *exact = false;
    return name;
}

std::filesystem::path pathFromName(const std::string& name) {
    return std::filesystem::path(wideFromName(name));
}

std::string nameFromPath(const std::filesystem::path& path) {
    return nameFromWide(path.native());
}

std::string withForwardSlashes(const std::string& name) {
    return withForwardSlashes(name, CP_ACP);
}

std::string withForwardSlashes(const std::string& name, unsigned codePage) {
    if (name.find('\\') == std::string::npos) return name;
    std::wstring wide;
    // Bytes that are no text of the code page are left as they are: holdsUnusableLetters refuses them.
    if (!widen(name, codePage, wide)) return name;
    std::replace(wide.begin(), wide.end(), L'\\', L'/');
    return nameFromWide(wide, codePage);
}

namespace {

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

unsigned userAnsiCodePage() {
    DWORD codePage = 0;
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&codePage), sizeof(codePage) / sizeof(WCHAR)) == 0)
        return CP_ACP;
    return codePage;
}

std::string nameFromFileText(const std::string& text) {
    return nameFromFileText(text, CP_ACP, userAnsiCodePage());
}

std::string nameFromFileText(const std::string& text, unsigned codePage, unsigned userCodePage) {
    if (isAscii(text)) return text;
    std::wstring wide;
    if (widen(text, CP_UTF8, wide)) return isUtf8(codePage) ? text : nameFromWide(wide, codePage);
    // Text of an ANSI code page. Where not even the user's holds it, it stays as it is, and
    // holdsUnusableLetters refuses it.
    if (!isUtf8(codePage) || isUtf8(userCodePage) || !widen(text, userCodePage, wide)) return text;
    return nameFromWide(wide, codePage);
}

std::string fileTextFromName(const std::string& name) {
    return fileTextFromName(name, CP_ACP);
}

std::string fileTextFromName(const std::string& name, unsigned codePage) {
    if (isUtf8(codePage) || isAscii(name)) return name;
    std::wstring wide;
    // Bytes that are no text of the code page go as they are, and read back so.
    if (!widen(name, codePage, wide)) return name;
    return nameFromWide(wide, CP_UTF8);
}

bool holdsUnusableLetters(const std::string& name) {
    const std::size_t start = hasLongPathPrefix(name) ? sizeof(kLongPathPrefix) - 1 : 0;
    if (name.find('?', start) != std::string::npos) return true;
    std::wstring wide;
    return !widen(name, CP_ACP, wide);
}

bool leadsThroughUnmakeableFolder(const std::string& name) {
    if (hasLongPathPrefix(name)) return false;
    const std::filesystem::path folders = pathFromName(name).parent_path().relative_path();
    for (const std::filesystem::path& folder : folders) {
        std::wstring part = folder.native();
        if (part == L"." || part == L"..") continue;
        if (!part.empty() && part.back() == L'.') part.pop_back();
        if (!part.empty() && (part.back() == L' ' || part.back() == L'.')) return true;
    }
    return false;
}

std::uint64_t tickCountMs() {
    return GetTickCount64();
}

CpuTimes processCpuTimes() {
    FILETIME creation, exit, kernel, user;
    CpuTimes times;
    if (GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) {
        auto seconds = [](const FILETIME& f) {
            const ULONGLONG ticks = (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
            return static_cast<double>(ticks) * 1e-7;
        };
        times.user_s = seconds(user);
        times.system_s = seconds(kernel);
    }
    return times;
}

std::uint64_t availablePhysicalMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? static_cast<std::uint64_t>(status.ullAvailPhys) : 0;
}

// Large pages need a user privilege on Windows: plain committed pages, zero-filled by the system.
void* allocateLargeBlock(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseLargeBlock(void* block, std::size_t /*bytes*/) {
    if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

namespace {

// The system's text for an error, without the closing full stop and line end it comes with.
std::string errorText(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string result = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!result.empty() &&
           (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' || result.back() == '.'))
        result.pop_back();
    return result.empty() ? "system error " + std::to_string(code) : result;
}

HANDLE handleOf(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

bool fail(std::string& cause) {
    cause = errorText(GetLastError());
    return false;
}

// As fail, for a call on `name` (and on `other`, a rename's second name). Wine looks a name up in a
// Unix folder, whose file system takes 255 UTF-8 bytes, and tells a longer one as one that is not
// there ("File not found"), as Windows tells some paths beyond MAX_PATH: where the answer says no
// more, a name that does not fit is told as too long, in the system's own words.
bool failOn(std::string& cause, const std::string& name, const std::string& other = std::string()) {
    const DWORD error = GetLastError();
    const bool unspecific =
        error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
    const bool tooLong = unspecific && (!nameFits(name) || (!other.empty() && !nameFits(other)));
    cause = errorText(tooLong ? ERROR_FILENAME_EXCED_RANGE : error);
    return false;
}

void (*terminationHandler)(int) = nullptr;

// Held by a handler under way, which ends the process, and by the program's end, which then ends it
// with its own status: whichever comes first decides.
std::mutex& terminationMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

BOOL WINAPI onConsoleControl(DWORD event) {
    if (terminationHandler == nullptr) return FALSE;
    terminationMutex().lock();
    terminationHandler(event == CTRL_C_EVENT ? SIGINT : SIGTERM);
    ExitProcess(STATUS_CONTROL_C_EXIT);
    return TRUE;
}

}  // namespace

FileHandle createNewFile(const std::string& path, std::string& cause) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failOn(cause, path);
        return kNoFile;
    }
    return reinterpret_cast<FileHandle>(file);
}

bool writeToFile(FileHandle file, const char* data, std::size_t size, std::string& cause) {
    while (size > 0) {
        const DWORD chunk = size > (DWORD(1) << 30) ? (DWORD(1) << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handleOf(file), data, chunk, &written, nullptr)) return fail(cause);
        if (written == 0) {
            cause = errorText(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool closeFile(FileHandle file, std::string& cause) {
    return CloseHandle(handleOf(file)) ? true : fail(cause);
}

namespace {

// A virus scanner or an indexer opens a file that has just been written or renamed, mostly for some
// tens of milliseconds, seldom for more than a few hundred, and meanwhile a rename or removal of it is
// refused as a program holding it open refuses it: a sharing or lock violation, or access denied
// (Wine's word for a file held without sharing). Such a refusal is tried again with pauses that double
// from 10 ms, about a second in all: long enough for those, short enough that a file that a program
// really holds (a spreadsheet) is told to the user without a wait that would look like a hang.
bool mayPassSoon(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// `attempt` (a call that sets the last error when it fails) until it succeeds, fails otherwise, or
// the pauses are spent; the last error stays that of the last attempt.
template <typename Attempt>
bool tryWhileRefusedForAMoment(Attempt attempt) {
    static const DWORD kPauses_ms[] = {10, 20, 40, 80, 160, 320, 370};
    for (const DWORD pause : kPauses_ms) {
        if (attempt()) return true;
        const DWORD error = GetLastError();
        if (!mayPassSoon(error)) return false;
        Sleep(pause);
        SetLastError(error);
    }
    return attempt();
}

}  // namespace

bool replaceFile(const std::string& from, const std::string& to, std::string& cause) {
    return tryWhileRefusedForAMoment([&] {
               return MoveFileExA(from.c_str(), to.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
           }) ||
           failOn(cause, from, to);
}

bool moveFile(const std::string& from, const std::string& to, std::string& cause) {
    return tryWhileRefusedForAMoment(
               [&] { return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0; }) ||
           failOn(cause, from, to);
}

bool removeOwnFile(const std::string& path, std::string& cause) {
    return tryWhileRefusedForAMoment([&] { return DeleteFileA(path.c_str()) != 0; }) || failOn(cause, path);
}

std::string whyNotReplaceable(const std::string& path) {
    // A folder, device or link under the name is the writers' own refusal, told as such.
    if (fileKind(path) != FileKind::kRegular) return std::string();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return kReadOnlyCause;
    HANDLE file = INVALID_HANDLE_VALUE;
    const bool opened = tryWhileRefusedForAMoment([&] {
        file =
            CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        return file != INVALID_HANDLE_VALUE;
    });
    if (opened) {
        CloseHandle(file);
        return std::string();
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? std::string() : errorText(error);
}

const char* replaceRefusalAdvice(const std::string& cause) {
    for (const DWORD held : {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_ACCESS_DENIED})
        if (cause == errorText(held)) return "close it in the program that holds it";
    return "";
}

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A path that a call writes into a buffer of the size given (`fill(buffer, size)`), which returns the
// length written or, for a buffer too small, the size it needs; empty when the call fails. Wide, so
// that no letter is lost or turned into '?' on the way.
template <typename Fill>
std::wstring pathFromSystem(Fill fill) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = fill(&path[0], static_cast<DWORD>(path.size()));
    if (length >= path.size()) {
        path.resize(length);
        length = fill(&path[0], static_cast<DWORD>(path.size()));
    }
    path.resize(length < path.size() ? length : 0);
    return path;
}

// The path of an open file or folder as the system resolves it, every link on the way followed
// ("\\?\Z:\tmp\out\run.lock"); empty when the system does not tell.
std::wstring finalPathOf(HANDLE handle) {
    return pathFromSystem(
        [handle](wchar_t* buffer, DWORD size) { return GetFinalPathNameByHandleW(handle, buffer, size, 0); });
}

// The system's own reading of a name, as an absolute path; empty when it has none.
std::wstring fullPathOf(const std::string& path) {
    const std::wstring wide = wideFromName(path);
    return pathFromSystem([&wide](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
    });
}

bool isReparsePoint(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(handle, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Whether `file`, opened under `path`, is the file that the folder of `path` holds under that very
// name, not one that a link there leads to. Wine shows a Unix link to a file as that file, whatever
// flag asks for the link itself, and removes the file a link leads to with the link's name; but it
// resolves every link in the final path of a handle, of the file and of its folder alike. True when
// the system does not tell. On wide text: in a two-byte code page the second byte of many letters is
// a backslash, and a folder named so would seem to end in one.
bool isOwnName(HANDLE file, const std::string& path) {
    const std::wstring full = fullPathOf(path);
    const std::size_t slash = full.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash + 1 == full.size()) return true;
    // A drive's root keeps its backslash: "C:" alone is the drive's current folder.
    const std::wstring folderPath = full.substr(0, slash > 0 && full[slash - 1] == L':' ? slash + 1 : slash);
    const HANDLE folder = CreateFileW(folderPath.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return true;
    std::wstring expected = finalPathOf(folder);
    CloseHandle(folder);
    const std::wstring actual = finalPathOf(file);
    if (expected.empty() || actual.empty()) return true;
    if (expected.back() != L'\\') expected += L'\\';
    expected += full.substr(slash + 1);
    return CompareStringOrdinal(expected.c_str(), static_cast<int>(expected.size()), actual.c_str(),
                                static_cast<int>(actual.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool removeFile(const std::string& path) {
    // A link is removed itself where the system shows it (a reparse point); where Wine shows a Unix
    // link as the file it leads to, it would remove that file, and the name is left as it is.
    const HANDLE file = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const bool ownName = isReparsePoint(file) || isOwnName(file, path);
        CloseHandle(file);
        if (!ownName) return false;
    }
    return DeleteFileA(path.c_str()) != 0;
}

FileHandle openLockFile(const std::string& path, std::string& cause) {
    if (isSymbolicLink(path)) {
        cause = kSymbolicLinkCause;
        return kNoFile;
    }
    // Made only where nothing stands (a new file follows no link, a dangling one neither), else what
    // stands there opened, and a link refused before anything is written. A name that is taken for a
    // new file and holds nothing to open, again and again, is a link that leads nowhere: Wine shows
    // one so. Once, it may be a lock removed meanwhile by its holder. The handle may delete the file,
    // so that removeHeldFile removes it through the handle and never by a name that may lead elsewhere
    // by then (Wine's ReOpenFile opens the name again). A held lock then opens only for those who let
    // it be deleted, as every opening here does.
    const DWORD access = GENERIC_READ | GENERIC_WRITE | DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    for (int attempt = 0; attempt < 4; ++attempt) {
        HANDLE file = CreateFileA(path.c_str(), access, kShareAll, nullptr, CREATE_NEW, flags, nullptr);
        if (file == INVALID_HANDLE_VALUE &&
            (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS))
            file = CreateFileA(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            // Gone between the two openings; or, under Wine, a name too long to be there at all.
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND && nameFits(path)) continue;
            SetLastError(error);
            failOn(cause, path);
            return kNoFile;
        }
        if (isReparsePoint(file) || !isOwnName(file, path)) {
            CloseHandle(file);
            cause = kSymbolicLinkCause;
            return kNoFile;
        }
        return reinterpret_cast<FileHandle>(file);
    }
    cause = kSymbolicLinkCause;
    return kNoFile;
}

bool nothingStandsAt(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    const HANDLE file = CreateFileA(path.c_str(), DELETE, kShareAll, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    // Where no file can be made for another reason (no such folder), nothing stands all the same.
    const DWORD refusal = GetLastError();
    return refusal != ERROR_FILE_EXISTS && refusal != ERROR_ALREADY_EXISTS;
}

bool isSymbolicLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    const HANDLE file = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ownName = isOwnName(file, path);
    CloseHandle(file);
    return !ownName;
}

std::optional<NameLength> measureName(const std::string& path) {
    const std::wstring full = fullPathOf(path);
    if (full.empty()) return std::nullopt;
    NameLength length;
    // Every file system of Windows (NTFS, FAT with long names, exFAT, ReFS) takes names of up to 255
    // UTF-16 units; asking the volume makes Wine complain of a drive it may not read. Wine keeps a
    // name in a Unix folder as UTF-8, where the file systems of Linux take 255 bytes: there 128 Greek
    // letters are too long. A name made up fits that count too; being shorter costs nothing on
    // Windows. No letter is fewer bytes in UTF-8 than units in UTF-16 (a lone half of a pair
    // becomes three bytes), so the bytes are the count that binds.
    const std::size_t slash = full.find_last_of(L"\\/");
    const std::size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    const std::size_t last = full.size() - start;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, full.data() + start, static_cast<int>(last), nullptr, 0,
                                          nullptr, nullptr);
    length.lastPart = std::max(last, static_cast<std::size_t>(bytes > 0 ? bytes : 0));
    length.lastPartLimit = 255;
    length.whole = nameFromWide(full);
    length.wholeLength = full.size();
    // The narrow calls take no longer path, but one written with the long-path prefix.
    length.wholeLimit =
        full.compare(0, 4, L"\\\\?\\") == 0 ? std::numeric_limits<std::size_t>::max() : MAX_PATH - 1;
    length.wholeUnit = "characters";
    return length;
}

std::uint64_t nameCount(FileHandle file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(handleOf(file), &information) ? information.nNumberOfLinks : 1;
}

bool tryLockFile(FileHandle file) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(kLockedByte);
    where.OffsetHigh = static_cast<DWORD>(kLockedByte >> 32);
    return LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where) !=
           0;
}

bool isFileAt(FileHandle file, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION held{}, named{};
    if (!GetFileInformationByHandle(handleOf(file), &held)) return false;
    const HANDLE other = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (other == INVALID_HANDLE_VALUE) return false;
    const bool read = GetFileInformationByHandle(other, &named) != 0 &&
                      (named.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && isOwnName(other, path);
    CloseHandle(other);
    return read && held.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
           held.nFileIndexHigh == named.nFileIndexHigh && held.nFileIndexLow == named.nFileIndexLow;
}

bool removeHeldFile(FileHandle file, const std::string& path, std::string& cause) {
    if (!isFileAt(file, path)) {
        cause = kNotHeldCause;
        return false;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handleOf(file), FileDispositionInfo, &disposition, sizeof(disposition))
               ? true
               : fail(cause);
}

std::string readFromStart(FileHandle file) {
    std::string text;
    if (SetFilePointer(handleOf(file), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return text;
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(handleOf(file), buffer, sizeof(buffer), &read, nullptr) && read > 0 && text.size() < 4096)
        text.append(buffer, read);
    return text;
}

bool rewriteFile(FileHandle file, const std::string& text, std::string& cause) {
    if (SetFilePointer(handleOf(file), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !SetEndOfFile(handleOf(file)))
        return fail(cause);
    return writeToFile(file, text.data(), text.size(), cause);
}

std::uint64_t processId() {
    return GetCurrentProcessId();
}

bool isProcessRunning(std::uint64_t id) {
    if (id > 0xffffffffu) return false;
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    // Refused for a process this one may not look into, which runs all the same.
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

FileKind fileKind(const std::string& path, std::string& cause) {
    // The system's own reading of the name tells a device: NUL, CON, COM1 ... name a device in any
    // folder and with any extension, and they and the pipes resolve into the device namespace.
    if (fullPathOf(path).compare(0, 4, L"\\\\.\\") == 0) return FileKind::kOther;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder
                                                                       : FileKind::kRegular;
    const DWORD error = GetLastError();
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY:
        case ERROR_INVALID_NAME:
            return FileKind::kNothing;
        // Wine gives no attributes for what the Unix side holds that is neither a file nor a folder (a
        // FIFO, a device under /dev).
        case ERROR_INVALID_PARAMETER:
            return FileKind::kOther;
        default:
            cause = errorText(error);
            return FileKind::kUnknown;
    }
}

std::string whyNotReadable(const std::string& path) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return errorText(GetLastError());
    CloseHandle(file);
    return std::string();
}

bool isRegularFile(FileHandle file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileType(handleOf(file)) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(handleOf(file), &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void watchTerminationSignals(void (*handler)(int signal)) {
    terminationHandler = handler;
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void holdTerminationSignals() {}

int endTerminationWatch(int status) {
    // Never released: a later event waits for the end.
    if (terminationHandler != nullptr) terminationMutex().lock();
    return status;
}

}  // namespace platform

#endif
