#pragma once
// Dialog windows bound to C++ objects. Every window is made from a dialog resource by createDialog,
// with a creation record naming the opener's object cell. The class procedure of the window's class
// builds the object on WM_INITDIALOG and forwards every message to it; the object lives exactly as
// long as the window: WM_DESTROY clears the cell, then deletes the object. An opener therefore knows
// whether its window exists by testing its cell, and ends a window by closing it.
#include <windows.h>

#include <new>

class qelDialog;
class qelDialogTT;
struct stcToolTipEntry;
class qelBitmap;

struct stcDialogParmBase {
    qelDialog** cell = nullptr;  // the opener's cell, or none: the object's own cell serves
    int modal = 0;
    int reserved = 0;
};

// Lives on the opener's stack during createDialog; the dialog reads it during WM_INITDIALOG only.
struct stcDialogParm : stcDialogParmBase {
    stcDialogParm(qelDialog** objectCell, int isModal, stcToolTipEntry* toolTipTable, int toolTipsOn);

    int tooltips = 0;
    stcToolTipEntry* tooltipTable = nullptr;
    void* data = nullptr;               // what a settings dialog edits, or a bitmap window's header
    qelBitmap* sourceBitmap = nullptr;  // set by openers that need it
    const char* fileName = nullptr;     // set by openers that need it

    // The picture a bitmap window starts with: the header (black), else a copy of the source
    // bitmap, else the file, else half the screen (black).
    bool createBitmap(HWND window, qelBitmap& bitmap) const;
};

class qelDialog {
  public:
    // Binds the object to its window: the record's cell (or the own cell) receives the object and the
    // window's user data the cell's address.
    qelDialog(HWND window, const stcDialogParm* record);
    virtual ~qelDialog();
    qelDialog(const qelDialog&) = delete;
    qelDialog& operator=(const qelDialog&) = delete;

    virtual char* getClassName(char* buffer, int size);
    virtual BOOL getClassInfo(WNDCLASSEXA* info);
    virtual int getDialogId();
    virtual BOOL setWindowText(const char* text);
    // Ends a modal dialog with `result`, or destroys a modeless window (which deletes this object).
    // A modal result of 0 or less would read as a failed creation: it becomes IDCANCEL.
    virtual BOOL closeDialog(INT_PTR result);
    // White on black for the plain "Static" controls.
    virtual HBRUSH onCtlColor(HWND control, HDC context, UINT message);
    // A raised frame around the client area and 3D frames around the child controls.
    virtual void onPaint();
    virtual void onInitDialog(HWND window, UINT message, WPARAM wParam);
    virtual void onScroll(UINT message, int code);
    virtual void onSize(WPARAM sizeType, int width, int height);
    // Deletes a child dialog object that its window is done with (WM_DESTROY), when this object owns
    // its window's cell and the child has no tooltips.
    virtual void onChildDestroy(UINT event, HWND window, qelDialogTT* child, int flags);
    virtual void onOK();
    virtual void onCancel();
    // The window's messages; the default is the base procedure.
    virtual INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND getDlgItem(int id) const { return GetDlgItem(window_, id); }
    int getDlgCtrlId(HWND child) const { return GetDlgCtrlID(child); }
    BOOL bringToTop() const;

    HWND getWindow() const { return window_; }
    HINSTANCE getInstance() const { return instance_; }
    bool isModal() const { return modal_ != 0; }

  protected:
    // What the base procedure did with a message. When `closed` is set the message closed the window
    // (WM_DESTROY, or OK/Cancel): the object may already be deleted, and a derived procedure must
    // return `result` at once without touching any member.
    struct BaseResult {
        INT_PTR result;
        bool closed;
    };
    BaseResult baseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    int modal_ = 0;

  private:
    qelDialog* ownCell_ = nullptr;
    qelDialog** cell_ = nullptr;
};

// The object of a window, through the cell named by its user data; none when there is none.
qelDialog* getDialogObject(HWND window);

// A modal dialog returns what it ended with (1 OK, 2 Cancel), or a value of 0 or less when it could
// not be created. A modeless window is shown and the low 32 bits of its handle returned (0 on
// failure). Failures show the system's text in an "Error" box.
int createDialog(HINSTANCE instance, int resourceId, HWND parent, DLGPROC procedure, int modal,
                 stcDialogParm* record);

// The text of GetLastError in an "Error" box.
void showLastError();

// The class procedure of dialog class T (constructible from (HWND, const Record*)): builds the
// object on WM_INITDIALOG, then gives every message to it. Messages before WM_INITDIALOG answer 0. A
// window whose object could not be allocated is closed at once (Cancel for a modal one): it could
// never be closed otherwise. A dialog with a creation record of its own names it as Record; every
// record starts with stcDialogParmBase.
template <class T, class Record = stcDialogParm>
INT_PTR CALLBACK qelDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    qelDialog* object = getDialogObject(window);
    if (message == WM_INITDIALOG && !object) {
        const auto* record = reinterpret_cast<const Record*>(lParam);
        try {
            object = new T(window, record);
        } catch (const std::bad_alloc&) {
            object = nullptr;
        }
        if (!object) {
            if (record && record->modal) {
                EndDialog(window, IDCANCEL);
            } else {
                DestroyWindow(window);
            }
            return 0;
        }
    }
    return object ? object->dialogProc(window, message, wParam, lParam) : 0;
}

// Creates a window of dialog class T from its resource, with T's class procedure and a creation
// record holding the tooltip table and `data`; returns what createDialog returns.
template <class T>
int createDialogOf(HINSTANCE instance, int resourceId, HWND parent, qelDialog** cell, int modal,
                   stcToolTipEntry* tooltipTable, int tooltips, void* data = nullptr) {
    stcDialogParm record(cell, modal, tooltipTable, tooltips);
    record.data = data;
    return createDialog(instance, resourceId, parent, qelDialogProcedure<T>, modal, &record);
}
