#pragma once
// Files the GUI tests write: they land in "gui-pictures" next to the test executable, where a person
// can look at them after a run.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "framework/FrameworkTestSupport.h"
#include "framework/GuiTestSupport.h"

namespace gui_test {

// A bitmap header of the size and depth, scan lines in whole 16-bit words.
inline BITMAP makeBitmapHeader(int width, int height, int bitsPerPixel = 32) {
    BITMAP header{};
    header.bmWidth = width;
    header.bmHeight = height;
    header.bmPlanes = 1;
    header.bmBitsPixel = static_cast<WORD>(bitsPerPixel);
    header.bmWidthBytes = 2 * ((width * bitsPerPixel + 15) / 16);
    return header;
}

inline std::string outputFolder() {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string folder(module);
    const auto slash = folder.find_last_of("\\/");
    folder = (slash == std::string::npos ? std::string(".") : folder.substr(0, slash)) + "\\gui-pictures";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

inline std::string outputPath(const std::string& name) {
    return outputFolder() + "\\" + name;
}

// The Linux path of a Windows path, under Wine; empty elsewhere.
inline std::string unixPathOf(const std::string& path) {
    using ToUnix = char* (*)(const WCHAR*);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto toUnix =
        reinterpret_cast<ToUnix>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    if (toUnix == nullptr) return std::string();
    WCHAR wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* converted = toUnix(wide);
    if (converted == nullptr) return std::string();
    std::string result(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
}

// Whether ImageMagick's identify, run on the Linux side, reads the file as a bitmap. Under Wine a
// program can start a Linux executable, but gets no handle to wait on: the shell writes identify's
// report and status into a file, which is polled. Without Wine or identify the check passes.
inline bool identifyAccepts(const std::string& path) {
    if (GetFileAttributesA("Z:\\usr\\bin\\identify") == INVALID_FILE_ATTRIBUTES) return true;
    const std::string file = unixPathOf(path);
    const std::string reportPath = path + ".identify.txt";
    const std::string report = unixPathOf(reportPath);
    if (file.empty() || report.empty()) return true;
    DeleteFileA(reportPath.c_str());
    std::string commandLine = "/bin/sh -c \"/usr/bin/identify '" + file + "' > '" + report +
                              "' 2>&1; echo status=$? >> '" + report + "'\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("/bin/sh", &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    std::string text;
    for (int waited = 0; waited < guitest::kHangMs && text.find("status=") == std::string::npos;
         waited += 50) {
        Sleep(50);
        std::ifstream in(reportPath);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text.find("status=0") != std::string::npos && text.find(" BMP") != std::string::npos;
}

}  // namespace gui_test

namespace gui_test {

// Acts on the first window of this thread captioned `caption` once it shows, from a thread timer,
// that is inside whatever modal loop runs then: the way to answer a modal dialog that a command
// opens. The timer looks again until the window is there.
class ModalAction {
  public:
    ModalAction(const char* caption, void (*action)(HWND dialog, void* context), void* context)
        : caption_(caption), action_(action), context_(context) {
        arm();
    }
    ModalAction(const ModalAction&) = delete;
    ModalAction& operator=(const ModalAction&) = delete;
    bool done() const { return done_; }

  private:
    void arm() {
        fwtest::runFromMessageLoop([this] {
            HWND dialog = FindWindowA(nullptr, caption_);
            if (dialog == nullptr || !IsWindowVisible(dialog)) {
                if (++attempts_ < 500) arm();
                return;
            }
            done_ = true;
            action_(dialog, context_);
        });
    }

    const char* caption_;
    void (*action_)(HWND, void*);
    void* context_;
    int attempts_ = 0;
    bool done_ = false;
};

// Presses a dialog's button as a click would: WM_COMMAND with the button's own handle.
inline void clickButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace gui_test

namespace gui_test {

// Pixels of an area of the window's client for which `counts(pixel)` holds, read back from the window
// into a bitmap.
template <class Predicate>
int countClientPixelsWhere(HWND window, RECT area, Predicate counts) {
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HBITMAP copy = CreateCompatibleBitmap(windowDc, width, height);
    HGDIOBJ old = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, width, height, windowDc, area.left, area.top, SRCCOPY);
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (counts(GetPixel(memory, x, y))) ++count;
    SelectObject(memory, old);
    DeleteObject(copy);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return count;
}

// Pixels of `colour` in an area of the window's client.
inline int countClientPixels(HWND window, RECT area, COLORREF colour) {
    return countClientPixelsWhere(window, area, [colour](COLORREF pixel) { return pixel == colour; });
}

}  // namespace gui_test
