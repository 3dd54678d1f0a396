#pragma once
// The resizable "Display" window: one bitmap shown with scroll bars, or stretched onto the client
// area, opened from and saved to .bmp files, and reformatted through the modal "Bitmap Options"
// dialog.
#include <windows.h>

#include <string>

#include "framework/qelBitmap.h"
#include "framework/qelBitmapResource.h"
#include "framework/qelDialogTT.h"
#include "framework/stcOPENFILENAME.h"
#include "framework/stcScrollBar.h"

class qelBitmapDlg : public qelDialogTT, public stcScrollBarHV, public stcOPENFILENAME, public qelBitmap {
  public:
    // The picture comes from the record (header, source bitmap or file), else it is half the screen,
    // black.
    qelBitmapDlg(HWND window, const stcDialogParm* record);
    ~qelBitmapDlg() override;

    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override;
    void onPaint() override;
    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    void onScroll(UINT message, int code) override;
    void onSize(WPARAM sizeType, int width, int height) override;
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Sets (1), clears (0) or toggles (-1) stretching the picture onto the client area.
    void fitImageToClient(int state);
    // Resizes the window so that its client area is the picture's size.
    void fitClientToImage();
    // Shows the bars the picture needs, paints the uncovered bands and sets the ranges.
    void updateScrollBars();
    bool openImage();
    // The picture into a .bmp file the user names, through writeImageFile.
    bool saveImageAs();
    // The modal "Bitmap Options" on a copy of the picture's header; on OK a new black picture.
    bool editBitmapFormat();
    // Paints the picture again (with the next WM_PAINT).
    void repaint();

    qelBitmap& bitmap() { return *this; }
    const qelBitmap& bitmap() const { return *this; }
    bool isFitToClient() const { return fitToClient_ != 0; }
    COLORREF getBackgroundColour() const { return background_; }
    SIZE getClientSize() const { return SIZE{clientWidth_, clientHeight_}; }

  protected:
    // Writes the picture to `path` (saveBmp here); a window that must keep an earlier file whole on a
    // failed write writes it its own way.
    virtual bool writeImageFile(const char* path);
    // The base procedure and the commands of the window; `closed` as for the base.
    BaseResult bitmapDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    int clientWidth_ = 0;
    int clientHeight_ = 0;
    COLORREF background_ = 0;
    int fitToClient_ = 0;
    int resizing_ = 0;
    HBRUSH backgroundBrush_ = nullptr;
};

// Width, height and depth of a bitmap header in three fields, written back on OK. OK takes only whole
// numbers in the ranges the platform makes a bitmap of; else a box names the value and the range, the
// field shows the picture's value again and the dialog stays open.
class qelBitmapOptionsDlg : public qelDialogTT {
  public:
    qelBitmapOptionsDlg(HWND window, const stcDialogParm* record);
    ~qelBitmapOptionsDlg() override;

    HBRUSH onCtlColor(HWND control, HDC context, UINT message) override;
    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void onOK() override;

  private:
    // The three fields into numbers_; false, after the box, at the first that is refused.
    bool readNumbers();

    BITMAP* header_ = nullptr;
    HBRUSH brush_ = nullptr;
    long numbers_[3] = {};  // width, height, bits per pixel, as read at OK
};

// Why a text typed into a Bitmap Options field is not a whole number in [minimum, maximum] `unit`, told
// after the field's name as the settings cells tell it ("\"abc\" is not a number; it must be a whole
// number in [1, 32] bits"); empty when it is one, then put in `value`. The framework knows nothing of
// the program, where the one home of those words is: the program's start-up and the GUI tests' main
// hand it over. Without it OK takes nothing, and says so.
using BitmapNumberCheck = std::string (*)(const std::string& text, long minimum, long maximum,
                                          const char* unit, long& value);
void setBitmapNumberCheck(BitmapNumberCheck check);

// The tooltips of the "Bitmap Options" fields.
stcToolTipEntry* getBitmapOptionsToolTips();
