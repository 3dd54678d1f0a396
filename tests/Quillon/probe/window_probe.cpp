// window_probe.exe: where on the screen a control of a running program is, for the scripts that click
// it with xdotool (tests/Quillon/program_checks.sh, tools/gui-screenshot.sh) instead of at fixed
// pixels. Prints "X Y", the screen point at the middle of what it names, and ends with 0; ends with 1
// and a line on standard error when that is not shown.
//
//   window_probe.exe CAPTION WHAT
//
// CAPTION is the caption of a shown top-level window; WHAT is one of
//   caption            its caption bar, left of its middle (to activate it by a click)
//   text=TEXT          the shown control under it whose text is TEXT (a button, a check box)
//   id=N[,item=K]      the shown control of id N, or item K of that list box
//   id=N,row=R,column=C  the cell of a report list view of id N
//   menu=TOP[/ITEM]    the menu bar's item TOP, or item ITEM of the menu that TOP opens (shown by then)
//   focus              prints, instead of a point, the class and the text of the window that has the
//                      keyboard focus in the window's thread, separated by a tab, the text in UTF-8,
//                      followed by " (hidden)" or " (greyed)" when it is, and by " (outside)" when it
//                      lies in another window of the thread (a dialog over the window); a program
//                      that hangs is not asked, and its control's text is then the one the system keeps
//   enabled:text=TEXT, enabled:id=N   as text= and id=, for a control that is enabled: a greyed one
//                      ends with 1 (a click on it would be lost)
//   idle               prints "idle" once the window's thread has answered a message, which it does
//                      only back in a message loop, done with what it was told before, and no window of
//                      the thread waits to be painted; ends with 1 when one does
//
//   window_probe.exe desktop
//
// holds the session's desktop for as long as it runs (tools/wine-desktop.sh says why): it prints
// "desktop up" once the desktop window is there and belongs to another process (Wine's explorer.exe),
// and then keeps a hidden window of its own until it is ended; it ends with 1 at once when the desktop
// it got is its own (explorer.exe did not come within Wine's 10 s).
//
// A list view's messages carry pointers into the process that owns it: its cell is measured in a
// record that the probe places in that process.
//
// Menus belong to their process: under Wine another process cannot measure them. The probe builds the
// same menu (the first of the program's menu resources that holds TOP and ITEM) on a hidden window of
// the program's window's style and size, and measures the menu bar's item there with GetMenuItemRect; a
// drop-down's item it measures on a drop-down of its own, opened below the program's, and maps it onto
// the program's drop-down.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Search {
    const char* text = nullptr;
    int id = 0;
    HWND found = nullptr;
};

BOOL CALLBACK findChild(HWND child, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    if (!IsWindowVisible(child)) return TRUE;
    if (search->text != nullptr) {
        char text[512] = {};
        GetWindowTextA(child, text, sizeof(text));
        if (std::strcmp(text, search->text) != 0) return TRUE;
    } else if (GetDlgCtrlID(child) != search->id) {
        return TRUE;
    }
    search->found = child;
    return FALSE;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "window_probe: %s\n", message.c_str());
    return 1;
}

int print(const RECT& r) {
    std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return 0;
}

std::string itemText(HMENU menu, int position) {
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof(text), MF_BYPOSITION);
    std::string result(text);
    const std::size_t tab = result.find('\t');
    if (tab != std::string::npos) result.erase(tab);
    std::string plain;
    for (char c : result)
        if (c != '&') plain += c;
    return plain;
}

int findItem(HMENU menu, const std::string& text) {
    for (int k = 0; k < GetMenuItemCount(menu); ++k)
        if (itemText(menu, k) == text) return k;
    return -1;
}

// The shown drop-down menu (class "#32768") of the thread that owns `owner`.
HWND shownDropDown(HWND owner) {
    const DWORD thread = GetWindowThreadProcessId(owner, nullptr);
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w != nullptr;
         w = FindWindowExA(nullptr, w, "#32768", nullptr))
        if (IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == thread) return w;
    return nullptr;
}

struct DropDownMeasure {
    HMENU menu = nullptr;
    int item = 0;
    HWND owner = nullptr;
    RECT itemRect = {};
    RECT dropDown = {};
    bool measured = false;
};
DropDownMeasure* measuring = nullptr;

// From inside the drop-down's own loop, once it shows: the item, and the drop-down window's rectangle.
void CALLBACK measureDropDown(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dropDown = shownDropDown(measuring->owner);
    if (dropDown == nullptr) return;
    KillTimer(nullptr, timer);
    measuring->measured = GetMenuItemRect(dropDown, measuring->menu, static_cast<UINT>(measuring->item),
                                          &measuring->itemRect) != FALSE;
    GetWindowRect(dropDown, &measuring->dropDown);
    EndMenu();
}

int probeMenu(HWND window, const std::string& what) {
    char program[MAX_PATH] = {};
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    DWORD size = MAX_PATH;
    const bool named = handle != nullptr && QueryFullProcessImageNameA(handle, 0, program, &size);
    if (handle != nullptr) CloseHandle(handle);
    if (!named) return fail("cannot name the program of the window");
    HMODULE resources = LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (resources == nullptr) return fail(std::string("cannot read the resources of ") + program);
    std::vector<std::string> names;  // "#107" for a number
    EnumResourceNamesA(
        resources, MAKEINTRESOURCEA(4) /* RT_MENU */,
        [](HMODULE, LPCSTR, LPSTR name, LONG_PTR list) -> BOOL {
            reinterpret_cast<std::vector<std::string>*>(list)->push_back(
                IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name))
                                     : std::string(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));

    // The first menu of the program that holds the items named.
    const std::size_t slash = what.find('/');
    const std::string top = what.substr(0, slash);
    const std::string name = slash == std::string::npos ? std::string() : what.substr(slash + 1);
    HMENU menu = nullptr;
    int topItem = -1;
    int position = -1;
    for (const std::string& resource : names) {
        HMENU candidate = LoadMenuA(resources, resource.c_str());
        topItem = candidate != nullptr ? findItem(candidate, top) : -1;
        HMENU dropDown = topItem >= 0 ? GetSubMenu(candidate, topItem) : nullptr;
        position = dropDown != nullptr && !name.empty() ? findItem(dropDown, name) : -1;
        if (topItem >= 0 && (name.empty() || position >= 0)) {
            menu = candidate;
            break;
        }
        if (candidate != nullptr) DestroyMenu(candidate);
    }
    if (menu == nullptr) return fail("no menu item \"" + what + "\" in " + program);

    // A hidden window of the program's window's style and size holding the same menu bar.
    RECT windowRect = {};
    GetWindowRect(window, &windowRect);
    const LONG style = GetWindowLongA(window, GWL_STYLE) & ~WS_VISIBLE;
    WNDCLASSA copyClass = {};
    copyClass.lpfnWndProc = DefWindowProcA;
    copyClass.hInstance = GetModuleHandleA(nullptr);
    copyClass.lpszClassName = "WindowProbeMenuCopy";
    RegisterClassA(&copyClass);
    HWND copy =
        CreateWindowExA(0, copyClass.lpszClassName, "", static_cast<DWORD>(style), windowRect.left,
                        windowRect.top, windowRect.right - windowRect.left,
                        windowRect.bottom - windowRect.top, nullptr, menu, copyClass.hInstance, nullptr);
    if (copy == nullptr) return fail("cannot make a window with the menu");
    RECT item = {};
    if (!GetMenuItemRect(copy, menu, static_cast<UINT>(topItem), &item))
        return fail("cannot measure the menu item \"" + top + "\"");
    if (slash == std::string::npos) return print(item);

    HMENU dropDownMenu = GetSubMenu(menu, topItem);
    HWND programDropDown = shownDropDown(window);
    if (programDropDown == nullptr) return fail("the menu \"" + top + "\" is not open");
    RECT programRect = {};
    GetWindowRect(programDropDown, &programRect);
    // The probe's own drop-down, below the program's so that neither covers the item measured.
    DropDownMeasure measure;
    measure.menu = dropDownMenu;
    measure.item = position;
    measure.owner = copy;
    measuring = &measure;
    SetTimer(nullptr, 0, 10, measureDropDown);
    TrackPopupMenuEx(dropDownMenu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY | TPM_RETURNCMD,
                     programRect.left, programRect.bottom + 1, copy, nullptr);
    measuring = nullptr;
    if (!measure.measured) return fail("cannot measure the item \"" + name + "\"");
    OffsetRect(&measure.itemRect, programRect.left - measure.dropDown.left,
               programRect.top - measure.dropDown.top);
    return print(measure.itemRect);
}

// The screen rectangle of cell (row, column) of the list view, measured by the list itself.
bool listViewCellRect(HWND list, int row, int column, RECT& r) {
    DWORD process = 0;
    GetWindowThreadProcessId(list, &process);
    HANDLE handle = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
    if (handle == nullptr) return false;
    void* remote = VirtualAllocEx(handle, nullptr, sizeof(RECT), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    // LVM_GETSUBITEMRECT reads the part it measures from `left` and the column from `top`.
    RECT asked = {LVIR_BOUNDS, column, 0, 0};
    const bool measured =
        remote != nullptr && WriteProcessMemory(handle, remote, &asked, sizeof asked, nullptr) &&
        SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote)) !=
            0 &&
        ReadProcessMemory(handle, remote, &r, sizeof r, nullptr);
    if (remote != nullptr) VirtualFreeEx(handle, remote, 0, MEM_RELEASE);
    CloseHandle(handle);
    if (measured) MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return measured;
}

std::string utf8(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], length, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(length - 1));
    return text;
}

// The class and the text of the keyboard focus of the window's thread.
int printFocus(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || info.hwndFocus == nullptr)
        return fail("no window has the keyboard focus");
    wchar_t name[64] = {};
    GetClassNameW(info.hwndFocus, name, 64);
    wchar_t text[1024] = {};
    DWORD_PTR copied = 0;
    // An edit keeps its text itself and is asked; a hung program would never answer, and its
    // control's text is then the caption the system keeps (a button's).
    if (!SendMessageTimeoutW(info.hwndFocus, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 2000, &copied))
        GetWindowTextW(info.hwndFocus, text, 1024);
    std::string line = utf8(name) + "\t" + utf8(text);
    if (!IsWindowVisible(info.hwndFocus)) line += " (hidden)";
    if (!IsWindowEnabled(info.hwndFocus)) line += " (greyed)";
    if (info.hwndFocus != window && !IsChild(window, info.hwndFocus)) line += " (outside)";
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
}

BOOL CALLBACK findUnpainted(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && GetUpdateRect(window, nullptr, FALSE)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK findUnpaintedInTree(HWND window, LPARAM found) {
    if (!findUnpainted(window, found)) return FALSE;
    EnumChildWindows(window, findUnpainted, found);
    return *reinterpret_cast<HWND*>(found) == nullptr;
}

// See "idle" above.
int probeIdle(HWND window) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer))
        return fail("the window did not answer within 60 s");
    HWND unpainted = nullptr;
    EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), findUnpaintedInTree,
                      reinterpret_cast<LPARAM>(&unpainted));
    if (unpainted != nullptr) {
        char name[64] = {};
        GetClassNameA(unpainted, name, sizeof name);
        return fail(std::string("a window of class ") + name + " waits to be painted");
    }
    std::printf("idle\n");
    return 0;
}

// See "desktop" above.
int holdDesktop() {
    HWND desktop = GetDesktopWindow();
    DWORD process = 0;
    if (desktop == nullptr || GetWindowThreadProcessId(desktop, &process) == 0 || process == 0 ||
        process == GetCurrentProcessId())
        return fail("the desktop window is not explorer's (explorer.exe did not start in time)");
    std::printf("desktop up\n");
    std::fflush(stdout);
    // A program on the desktop, as a user's is: with a window, answering what is sent to it.
    CreateWindowExA(0, "Static", "window_probe desktop", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                    GetModuleHandleA(nullptr), nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "desktop") == 0) return holdDesktop();
    if (argc != 3)
        return fail(
            "usage: window_probe.exe CAPTION "
            "caption|[enabled:]text=TEXT|[enabled:]id=N[,item=K|,row=R,column=C]|menu=TOP[/ITEM]|focus|idle, "
            "or window_probe.exe "
            "desktop");
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window == nullptr || !IsWindowVisible(window))
        return fail(std::string("no shown window \"") + argv[1] + "\"");
    std::string what = argv[2];
    RECT r = {};
    if (what == "caption") {
        GetWindowRect(window, &r);
        POINT client = {0, 0};
        ClientToScreen(window, &client);
        // The caption bar: above the menu bar, which is as high as a menu, itself above the client.
        const int bottom = client.y - (GetMenu(window) != nullptr ? GetSystemMetrics(SM_CYMENU) : 0);
        r = {r.left, r.top, r.left + (r.right - r.left) / 2, r.top + (bottom - r.top) / 2 * 2};
        return print(r);
    }
    if (what.rfind("menu=", 0) == 0) return probeMenu(window, what.substr(5));
    if (what == "focus") return printFocus(window);
    if (what == "idle") return probeIdle(window);
    const bool mustBeEnabled = what.rfind("enabled:", 0) == 0;
    if (mustBeEnabled) what.erase(0, 8);
    Search search;
    std::string text;
    int item = -1;
    int row = -1;
    int column = 0;
    if (what.rfind("text=", 0) == 0) {
        text = what.substr(5);
        search.text = text.c_str();
    } else if (what.rfind("id=", 0) == 0) {
        search.id = std::atoi(what.c_str() + 3);
        const std::size_t comma = what.find(",item=");
        if (comma != std::string::npos) item = std::atoi(what.c_str() + comma + 6);
        const std::size_t rowAt = what.find(",row=");
        const std::size_t columnAt = what.find(",column=");
        if (rowAt != std::string::npos) row = std::atoi(what.c_str() + rowAt + 5);
        if (columnAt != std::string::npos) column = std::atoi(what.c_str() + columnAt + 8);
    } else {
        return fail("unknown target " + what);
    }
    EnumChildWindows(window, findChild, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return fail("no shown control " + what + " in \"" + argv[1] + "\"");
    if (mustBeEnabled && !IsWindowEnabled(search.found))
        return fail("the control " + what + " in \"" + argv[1] + "\" is greyed");
    if (row >= 0) {
        if (!listViewCellRect(search.found, row, column, r))
            return fail("no cell " + std::to_string(row) + ", " + std::to_string(column) + " in the list " +
                        what);
        return print(r);
    }
    if (item < 0) {
        GetWindowRect(search.found, &r);
        return print(r);
    }
    if (SendMessageA(search.found, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)) ==
        LB_ERR)
        return fail("no item " + std::to_string(item) + " in the list " + what);
    MapWindowPoints(search.found, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return print(r);
}
