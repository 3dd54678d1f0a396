#pragma once
// The few operating-system calls the engine needs. Everything else in the engine is portable C++;
// each system's calls live in a file of their own (PlatformWindows.cpp, PlatformPosix.cpp), what both
// share in Platform.cpp.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Full path of the running executable, as the operating system reports it (at most 2047 characters).
std::string executablePath();

// Thread-safe conversion of a calendar time to local broken-down time.
std::tm localTime(std::time_t t);

// Identifier of the calling thread, as the operating system numbers it.
std::uint64_t currentThreadId();

// Whether text from outside (file names, file contents) is UTF-8, as on Linux. The graphical program's
// text is in the Windows ANSI code page unless that page is UTF-8: there each byte from 0x80 up is a
// character of its own (an accented letter of a folder name), none a control of a box or the log.
bool textIsUtf8();

// File names. Inside the program a name is held as the system's narrow text: on Windows in the ANSI
// code page, the text of every A-call, file dialog and box of the graphical program and of the C
// library's narrow calls; on Linux its bytes as they are. The library's own conversions between a
// std::filesystem::path and a narrow name follow neither side on Windows (a path's narrow text is
// UTF-8 there, and is made from the C library's locale), so a path is made from a name, and turned
// back into one, only by these two.
std::filesystem::path pathFromName(const std::string& name);
// A letter that the code page cannot hold comes back as '?', as the system shows it to a program of
// the code page, so that holdsUnusableLetters refuses what comes of it.
std::string nameFromPath(const std::filesystem::path& path);
#ifdef _WIN32
// The pair's own conversions, for text that is wide already or is wanted so (a file dialog's answer),
// in `codePage` (0, CP_ACP: the system's own). `exact` is false when a letter had no form of its own
// there and became '?', as does a lone half of a surrogate pair, in UTF-8 too; never a look-alike
// ("best fit" would turn a folder "αβ" into "aß", another folder).
std::wstring wideFromName(const std::string& name, unsigned codePage = 0);
std::string nameFromWide(const std::wstring& wide, unsigned codePage = 0, bool* exact = nullptr);
#endif
// The name with each backslash that it holds as '/' ("results/run" of "results\\run"), letter by
// letter: on Windows on its wide text, since in a two-byte code page the second byte of many letters
// is a backslash (Japanese "表" is 95 5C in code page 932); on Linux its bytes.
std::string withForwardSlashes(const std::string& name);
#ifdef _WIN32
std::string withForwardSlashes(const std::string& name, unsigned codePage);
#endif

// Names in the text of a set's files (a simulation file's six names, a parameter file's base name, a
// batch file's lines) are UTF-8 on every system, so that a set moves between Linux and Windows and
// between computers of other languages. On Linux both are the bytes as they are. On Windows, text
// that is well-formed UTF-8 is taken as such: the name itself where the program's code page is UTF-8,
// else that code page's form of it, a letter that the page cannot hold as '?' (which
// holdsUnusableLetters refuses), never a look-alike. Other text was written in an ANSI code page (by
// an earlier version, or by hand): where the program's code page is UTF-8, it is read in the user's
// own (userAnsiCodePage); else it is the program's code page's text already. A name is written as
// its UTF-8 text.
std::string nameFromFileText(const std::string& text);
std::string fileTextFromName(const std::string& name);
#ifdef _WIN32
// The same for a program whose code page is `codePage` and whose user's ANSI code page is
// `userCodePage` (0, CP_ACP: the system's own).
std::string nameFromFileText(const std::string& text, unsigned codePage, unsigned userCodePage);
std::string fileTextFromName(const std::string& name, unsigned codePage);
// The ANSI code page of the user's language settings (1252, 932, ...), whatever the program's own; 0
// (CP_ACP) where the language has none.
unsigned userAnsiCodePage();
#endif

// The last part of a name ("run.sim" of "out/run.sim"; empty for "out/"), and the folder part before
// it ("out"), both through the pair above.
std::string fileNameOfName(const std::string& name);
std::string folderOfName(const std::string& name);
// `name` with `marker` (ASCII) added to its last part: after it ("set.par.earlier"), or before its
// extension when `beforeExtension` ("run.new.csv"). Where that longer name would not fit (nameFits),
// the stem gives up whole letters for the marker's room, so that the name made is no longer than
// `name` ("run_SpectraSpec.new.csv" for "run_SpectraSpecimen.csv" at the limit) by any count, in
// UTF-16 units as in bytes: every name that fits has a marked name that fits. As it is when the stem
// is too short to give that room. Two names that differ only in the letters given up get one marked
// name: whoever makes several tells them apart.
std::string markedName(const std::string& name, const std::string& marker, bool beforeExtension);
// The name cannot be handed to the system as it was meant: on Windows it holds '?', which no file
// name may hold and which stands for a letter that the code page cannot hold (the file dialogs and
// the boxes give it so), or bytes that are no text of the code page. Never on Linux, whose names are
// bytes.
bool holdsUnusableLetters(const std::string& name);
// A folder on the way to the name's last part would be made under another name than the one its
// files are then looked for under, so that nothing could be written there: on Windows a folder name
// that, one closing dot aside, ends in a space or a dot ("fin " in "fin \run", "point.." in
// "point..\run"). Windows takes every space and dot off the end of the folder it makes, but off a
// folder on the way to a file only one closing dot: "point.\run" is "point\run", where "point." was
// made as "point". Never for "." and "..", for a long path's name ("\\?\..."), which Windows takes as
// it stands, or on Linux, whose names are bytes.
bool leadsThroughUnmakeableFolder(const std::string& name);

// Milliseconds since an arbitrary, fixed start (system start on Windows).
std::uint64_t tickCountMs();

// User and kernel CPU time of this process, in seconds.
struct CpuTimes {
    double user_s = 0.0;
    double system_s = 0.0;
};
CpuTimes processCpuTimes();

// Physical memory that the process could still obtain without swapping, in bytes; 0 when the
// system does not tell.
std::uint64_t availablePhysicalMemory();

// Blocks of this size are what the large-page requests below are made for.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(2) << 20;

// A zero-filled block of at least `bytes` for a large table filled over a run, aligned for any
// type; null when no memory is left (or for 0 bytes). Release it with releaseLargeBlock and the same
// size. Where the system offers large memory pages, the block is aligned to them and asks for
// them: the first touch of each fresh page costs a page fault, and one large page replaces 512
// small ones.
void* allocateLargeBlock(std::size_t bytes);
void releaseLargeBlock(void* block, std::size_t bytes);

// Files. Failures give the system's own text for the cause ("No space left on device").
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Creates `path` for writing; fails when anything already stands under that name, so that a file is
// never written through a name that someone else has made.
FileHandle createNewFile(const std::string& path, std::string& cause);
// Writes all `size` bytes.
bool writeToFile(FileHandle file, const char* data, std::size_t size, std::string& cause);
// Closes the file; false when the system reports that what was written may not have reached it.
bool closeFile(FileHandle file, std::string& cause);
// Renames `from` to `to`, replacing a file under `to` in one step: a reader finds the old file or
// the new one, never a mixture or nothing. On Windows a refusal that may last only a moment (a virus
// scanner or an indexer that has opened either file: a sharing or lock violation, access denied) is
// tried again, with growing pauses, for about a second before it counts; here and in the three below.
bool replaceFile(const std::string& from, const std::string& to, std::string& cause);
// Renames `from` to `to` where nothing stands under `to`; never replaces ("File exists" otherwise).
bool moveFile(const std::string& from, const std::string& to, std::string& cause);
// Removes a file that the program itself put under `path` (an earlier file it moved aside).
bool removeOwnFile(const std::string& path, std::string& cause);
// Why an earlier file is not replaced that its user has made read-only.
inline constexpr const char* kReadOnlyCause = "it is read-only";
// Empty when nothing but a regular file that a rename may replace or move stands under `path` (or
// nothing at all); else the system's text for why not, or kReadOnlyCause. A read-only file is kept
// on both systems alike: on Windows its attribute (which refuses a rename onto it, but not one of
// it), on Linux no write permission for anyone (chmod a-w), which is how Wine shows a Unix file as
// read-only. On Windows the file is opened for deletion, sharing everything: a program that holds it
// open without letting others delete it refuses that, as it refuses the rename. On Linux its folder
// refuses: one the user may not write, or a sticky folder (as /tmp) where the file and the folder are
// another user's.
std::string whyNotReplaceable(const std::string& path);
// What the user can do about a file that `cause` refused: on Windows, where the cause is one that
// another program holding the file open gives (a sharing or lock violation, access denied), "close it
// in the program that holds it"; empty for any other cause, and on Linux, where the system's cause
// says it.
const char* replaceRefusalAdvice(const std::string& cause);
// How long a name is where it would stand, beside the most that the system takes there. Its last
// part is counted in bytes: on Linux as they are, against the longest name that the file system of
// its folder takes (of the nearest folder on its way that stands, for one not made yet; 255 where the
// system does not tell); on Windows in UTF-8, against 255, since Windows' file systems take 255 UTF-16
// units and Wine keeps a name in a Linux file system, which takes 255 bytes (a letter is never fewer
// bytes than units). The whole is the name as the calls take it: on Linux the name as given, in
// bytes, against PATH_MAX less its closing NUL; on Windows its full path, in UTF-16 units, against
// MAX_PATH less its closing NUL (none for a path with the long-path prefix "\\?\").
struct NameLength {
    std::size_t lastPart = 0;
    std::size_t lastPartLimit = 0;
    std::string whole;
    std::size_t wholeLength = 0;
    std::size_t wholeLimit = 0;
    const char* wholeUnit = "bytes";  // what wholeLength counts, for the user
    bool fits() const { return lastPart <= lastPartLimit && wholeLength <= wholeLimit; }
};
// None where the system has no reading of the name (on Windows, no full path).
std::optional<NameLength> measureName(const std::string& path);
// A name of this length fits where it would stand, as measureName counts it. Asked before a name
// longer than one the user gave is made up, and on Windows where a call on a name failed with no
// more than "File not found": a name that does not fit is told as too long, in the system's words
// (Wine's answer for a name longer than its Linux file system takes).
bool nameFits(const std::string& path);
// Removes a file; a name that holds nothing is not an error. True when a file was removed.
bool removeFile(const std::string& path);

// Why a lock is not taken under a name that is a link.
inline constexpr const char* kSymbolicLinkCause = "it is a symbolic link";
// Why a lock file is not removed when its name leads elsewhere or nowhere.
inline constexpr const char* kNotHeldCause = "its name no longer leads to the file held";

// Lock files: opened for reading and writing (created when absent) and locked by the handle, so that
// the lock goes with the process however it ends. A symbolic link under the name, to anything or
// dangling, is never followed: nothing is opened, written or created through it, and `cause` is "it
// is a symbolic link". Where the system does not show a link for what it is (Wine shows a Unix link to
// a file as the file, a dangling one as nothing), the file opened must be the one its folder holds
// under that very name.
FileHandle openLockFile(const std::string& path, std::string& cause);
// The name is a symbolic link (on Windows a reparse point), whatever it leads to, if anything; under
// Wine, which shows a Unix link to a file as that file, also a name that opens a file which its
// folder does not hold under that very name. What is moved or removed through such a name may be the
// file it leads to.
bool isSymbolicLink(const std::string& path);
// Nothing stands under the name, not even a symbolic link that leads nowhere: a name where the program
// may make a file of its own, or move one to, without touching anything of the user's. Under Wine,
// which shows a Unix link that leads nowhere as nothing and moves a file onto it, the name is tried
// with a new file that goes as it is closed: none is made where such a link stands.
bool nothingStandsAt(const std::string& path);
// The number of names (hard links) of the open file; 1 when the system does not tell.
std::uint64_t nameCount(FileHandle file);
// Takes the handle's exclusive lock without waiting; false when another handle holds it, in this
// process or another.
bool tryLockFile(FileHandle file);
// The byte that the lock covers, far beyond the text that names the holder (a Windows lock keeps
// others from reading what it covers). Both builds lock this byte by a record lock: on Linux, Wine
// sets a record lock of the same range for a Windows program's LockFileEx, so quillon_gui under Wine
// and quillon_console see each other's locks.
inline constexpr std::uint64_t kLockedByte = std::uint64_t(1) << 32;
// The name still leads to the file that `file` has open, and is that file's own name, not a symbolic
// link to it (nobody removed or replaced it meanwhile). What removes a lock asks this first: a name
// removed under Wine takes the file that a link there leads to with it.
bool isFileAt(FileHandle file, const std::string& path);
// Removes the lock file that `file` holds, under `path`, only while that name still leads to it
// (isFileAt): never what a link put under the name leads to, nor a file that has since taken the name
// (another run's lock). On Windows the handle itself removes it, the file going as the handle closes:
// the name is not opened again after the look, so what is put under it meanwhile stays (Wine removes
// the name at the close only while it still leads to that file). False, with `cause`, when nothing
// was removed.
bool removeHeldFile(FileHandle file, const std::string& path, std::string& cause);
// The file's whole text, read from its start.
std::string readFromStart(FileHandle file);
// Replaces the file's text by `text`.
bool rewriteFile(FileHandle file, const std::string& text, std::string& cause);

std::uint64_t processId();
// A process with this id runs (also one the system does not let this one look into, and on POSIX one
// that has ended but not been waited for); false for an id that no process can have.
bool isProcessRunning(std::uint64_t id);

// What stands under a name, as far as a reader needs to know before opening it.
enum class FileKind {
    kNothing,  // no such file or folder
    kRegular,
    kFolder,
    kOther,    // a device (also Windows' NUL, CON, COM1 ... in any folder), a pipe or a socket
    kUnknown,  // the system does not tell (no permission to look)
};
FileKind fileKind(const std::string& path);
// As fileKind; for kUnknown `cause` gets the system's text for why it cannot look ("Permission denied"
// for a folder on the way that the user may not search, "Too many levels of symbolic links").
FileKind fileKind(const std::string& path, std::string& cause);
// Opens `path` for reading and closes it again: empty when that works, else the system's text for why
// not ("Permission denied"). Only for what fileKind calls a regular file: opening a pipe may wait.
std::string whyNotReadable(const std::string& path);
// The handle is that of a regular file (not a folder, device, pipe or socket).
bool isRegularFile(FileHandle file);

// Calls `handler` (on a thread of its own, not in a signal handler, so it may log and take locks)
// once SIGINT or SIGTERM (Ctrl+C, Ctrl+Break or a console close on Windows) arrives; when it
// returns the process ends as the signal ends it by default. Call it before any other thread starts.
void watchTerminationSignals(void (*handler)(int signal));
// Holds SIGINT and SIGTERM back from the calling thread (and the threads it starts) until
// watchTerminationSignals takes them, so that one that comes before is acted on then, not lost; a
// program calls it as early as it can. Nothing on Windows, whose events wait for their handler.
void holdTerminationSignals();
// The program's end, after its last work: returns `status`, for main to return, unless a signal has
// come since watchTerminationSignals; then its handler completes (or runs) and the process ends by
// it, as when the signal comes earlier. A signal after this returns is left alone.
int endTerminationWatch(int status);

}  // namespace platform
