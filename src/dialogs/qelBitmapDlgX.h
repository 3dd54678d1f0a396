#pragma once
// The result image window of the views: a "Display" window with a scale bar, two export commands
// that it forwards to the view that owns it, and a placement record through which the view
// remembers where the user put the window. The kit bundles what a view keeps for one such output.
#include <windows.h>

#include "dialogs/utilities.h"
#include "framework/qelBitmap.h"
#include "framework/qelBitmapDlg.h"

class qelPlot;

// Posted to the owner: the window moved or changed size (wParam -1, lParam the window), and its two
// export commands.
constexpr UINT WM_IMAGE_WINDOW_MOVED = WM_APP + 1;
constexpr UINT WM_IMAGE_WINDOW_SAVE_DATA = WM_APP + 2;
constexpr UINT WM_IMAGE_WINDOW_SAVE_ALL_DATA = WM_APP + 3;

// When the owner hears of a move or size change: after every change of position (71) or at the end
// of an interactive move or resize (562); 0 never.
constexpr int kNotifyOnPositionChanged = WM_WINDOWPOSCHANGED;
constexpr int kNotifyOnExitSizeMove = WM_EXITSIZEMOVE;

constexpr int ID_IMAGE_SAVE_DATA = 54321;
constexpr int ID_IMAGE_SAVE_ALL_DATA = 54322;

// Where an image window is: its rectangle, its client size, and the rectangle it had when last not
// maximised, at which a new window opens.
struct stcWindowPlacement {
    int left;
    int top;
    int width;
    int height;
    int clientWidth;
    int clientHeight;
    int restoredLeft;
    int restoredTop;
    int restoredWidth;
    int restoredHeight;
    // Set once a window of this record has taken a place: the first window opens beside the main
    // window, later ones where the last one was.
    int takenFromWindow = 0;
};

class qelBitmapDlgX : public qelBitmapDlg {
  public:
    qelBitmapDlgX(HWND window, const stcDialogParm* record);

    void onPaint() override;
    void onInitDialog(HWND window, UINT message, WPARAM wParam) override;
    INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void setOwner(HWND owner) { owner_ = owner; }
    void setPlacement(stcWindowPlacement* placement) { placement_ = placement; }
    void setNotifyKind(int kind) { notifyKind_ = kind; }
    // Physical size of the shown image in its units; 0 on either axis: no scale bar.
    void setExtents(float extentX, float extentY);
    void setUnits(const char* unitX, const char* unitY);
    // A picture the user opened (File > "Open...") is kept: the owner hears of no size change, so
    // its graph does not paint over it, until the owner shows a graph again.
    bool showsUserPicture() const { return showsUserPicture_; }
    void takeOwnersPicture() { showsUserPicture_ = false; }

    HWND getOwner() const { return owner_; }
    int getNotifyKind() const { return notifyKind_; }
    stcWindowPlacement* getPlacement() const { return placement_; }
    float getExtentX() const { return extentX_; }
    float getExtentY() const { return extentY_; }
    const char* getUnitX() const { return unitX_; }
    int getFontHeight() const { return fontHeight_; }

    // The scale bar's value over its 50 pixels, for a client extent.
    static double computeScaleBarValue(int clientExtent, float extent);

  protected:
    // A picture the user saves is written whole or not at all; a failure is told with its cause.
    bool writeImageFile(const char* path) override;

  private:
    void drawScaleBar();
    void takePlacementFromWindow();
    void notifyOwnerOfSize(HWND window);

    HWND owner_ = nullptr;
    int notifyKind_ = 0;
    int saveDataId_ = ID_IMAGE_SAVE_DATA;
    int saveAllDataId_ = ID_IMAGE_SAVE_ALL_DATA;
    stcWindowPlacement* placement_ = nullptr;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int fontHeight_ = 12;
    char unitX_[256] = "nm";
    char unitY_[256] = "nm";
    float extentX_ = 0.0f;
    float extentY_ = 0.0f;
    bool showsUserPicture_ = false;
};

// An image window (dialog 32597) starting with a copy of `source`.
int createBitmapDlgX(HINSTANCE instance, HWND parent, qelDialog** cell, int modal, int tooltips,
                     qelBitmap* source);

// Shows `source` in the image window of `cell`: refreshes the window when it exists (keeping its
// rectangle), else opens one at the placement's restored rectangle, stretched to its client area.
void showBitmapWindow(HINSTANCE instance, HWND owner, qelDialog** cell, qelBitmap* source, const char* title,
                      stcWindowPlacement* placement, int notifyKind, float extentX, float extentY,
                      bool bringToTop);

struct qelBitmapDlgXKit {
    qelBitmapDlgXKit() = default;
    ~qelBitmapDlgXKit();
    qelBitmapDlgXKit(const qelBitmapDlgXKit&) = delete;
    qelBitmapDlgXKit& operator=(const qelBitmapDlgXKit&) = delete;

    qelBitmapDlgX* getWindow() const { return static_cast<qelBitmapDlgX*>(window); }
    // The kit's bitmap in its window.
    void show(HINSTANCE instance, HWND owner, const char* title, int notifyKind, float extentX, float extentY,
              bool bringToTop);
    // For the owner's handler of WM_APP+1: whether to redraw now. A request is dropped when a newer
    // one waits in the owner's queue, or when the client size is the one drawn last, so an
    // interactive resize redraws once per size reached, not for every step of the drag.
    bool acceptRedrawRequest(HWND owner);
    // A graph on the kit's bitmap at the client size of the placement, with the kit's margins: the
    // ranges, the options of the result graphs (with `log` the values are logarithms already, so
    // only the floor holds) and both axes in the axis colour, the X axis with `unit` and the grid.
    // False when there is nothing to draw: high <= ε, or an X range of two zeros.
    bool setupPlot(qelPlot& plot, HWND window, double xMinimum, double xMaximum, double low, double high,
                   bool log, int lineFlag, const char* unit);

    COLORREF colour = 0;
    COLORREF axisColour = 255;
    int marginX = 4;
    int marginY = 3;
    qelBitmap bitmap;
    stcWindowPlacement placement{64, 64, 512, 512, 512, 512, 64, 64, 512, 512};
    qelDialog* window = nullptr;  // the image window's object cell
    stcDataFileRecord dataFile;
    char modeText[3] = "rt";
    SIZE lastDrawnSize{0, 0};
};
