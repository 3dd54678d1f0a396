/*
 * Starts a second copy of the running test program with kHoldFileOption, so that a separate
 * process holds a file open without sharing; holdFile is the code that copy runs. The constructor
 * makes two pipes. The child's standard input comes from one pipe, whose write end release_ stays
 * with the parent. The child writes one line to the other pipe, and the constructor reads it
 * before returning. Closing release_ in the destructor ends the child's input, which is what ends
 * an untimed hold.
 */
#include "framework/HeldFile.h"

#include <cstdlib>
#include <string>

#include "framework/GuiTestSupport.h"

namespace guitest {

namespace {

std::string lastErrorText() {
    return "system error " + std::to_string(GetLastError());
}

// The handle is set to null after closing, so a later call on it, such as the destructor's, does
// nothing.
void closeIfOpen(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

}  // namespace

HeldFile::HeldFile(const std::string& path, int releaseAfterMs) {
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE answer = nullptr;
    if (!CreatePipe(&input, &release_, &inherited, 0) || !CreatePipe(&answer, &output, &inherited, 0)) {
        failure_ = "no pipe: " + lastErrorText();
        return;
    }
    // Only the child's ends are inherited.
    SetHandleInformation(release_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(answer, HANDLE_FLAG_INHERIT, 0);
    char program[MAX_PATH] = {};
    // This process's own executable, so the child is the same test program.
    GetModuleFileNameA(nullptr, program, sizeof(program));
    // For path a.txt and 250 ms, this builds "<program>" --hold-file "a.txt" 250.
    std::string command = std::string("\"") + program + "\" " + kHoldFileOption + " \"" + path + "\"";
    if (releaseAfterMs >= 0) command += " " + std::to_string(releaseAfterMs);
    STARTUPINFOA start = {};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = input;
    start.hStdOutput = output;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const BOOL started =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process_);
    // The parent drops its copies of the child's ends; without closing output, ReadFile below
    // would never see end-of-file if the child exited without writing a newline.
    closeIfOpen(input);
    closeIfOpen(output);
    if (!started) {
        failure_ = "cannot start " + command + ": " + lastErrorText();
        closeIfOpen(answer);
        return;
    }
    std::string line;
    char c = 0;
    DWORD read = 0;
    while (ReadFile(answer, &c, 1, &read, nullptr) && read == 1 && c != '\n') line += c;
    closeIfOpen(answer);
    // Any other line, such as the child's "cannot open ..." text, becomes the failure.
    held_ = line == "held";
    if (!held_) failure_ = line.empty() ? "the holder ended without a word" : line;
}

HeldFile::~HeldFile() {
    // Ends the child's standard input, so its read loop stops and it closes the file.
    closeIfOpen(release_);
    if (process_.hProcess != nullptr) {
        // Waits at most kHangMs for the child to close the file and exit.
        WaitForSingleObject(process_.hProcess, guitest::kHangMs);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
}

int holdFile(int argc, char** argv) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const auto say = [out](const std::string& text) {
        DWORD written = 0;
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        FlushFileBuffers(out);
    };
    // argv[1] is the option and argv[2] the file, so fewer than three arguments means no file.
    if (argc < 3) {
        say("usage: " + std::string(kHoldFileOption) + " FILE [MILLISECONDS]\n");
        return 2;
    }
    // Share mode 0: no other open for reading, writing or deletion, hence no rename, while it is held.
    HANDLE file =
        CreateFileA(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        say("cannot open " + std::string(argv[2]) + ": " + lastErrorText() + "\n");
        return 1;
    }
    // The parent's constructor returns only after reading this line.
    say("held\n");
    if (argc > 3) {
        // atoi gives 0 for text that is not a number, so such a hold ends at once.
        Sleep(static_cast<DWORD>(std::atoi(argv[3])));
    } else {
        char ignored[64];
        DWORD read = 0;
        // Reads until end-of-file or an error; the bytes are discarded.
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), ignored, sizeof(ignored), &read, nullptr) &&
               read > 0) {
        }
    }
    CloseHandle(file);
    return 0;
}

}  // namespace guitest
