#pragma once
// The status bar under a window. The parent grows by the bar's height (+3 pixels of margin) when the
// bar appears and shrinks back when it goes, so the window's own controls keep their place.
#include <windows.h>

#include <vector>

// Sets the parts of a status window: part i ends at edges[i] percent of the window's width. False for
// a count outside [2, 256] or no edges.
bool setStatusBarParts(HWND statusWindow, int count, const int* edges);

class qelStatusBar {
  public:
    static constexpr int kMaxParts = 256;
    static constexpr int kMaxTextLength = 127;  // longer texts are not shown

    qelStatusBar() = default;
    ~qelStatusBar();
    qelStatusBar(const qelStatusBar&) = delete;
    qelStatusBar& operator=(const qelStatusBar&) = delete;

    // Creates the bar under `parent`, which grows by its height + 3. Refused while a bar exists or for
    // more than 256 parts; the parts are kept only when the bar accepts them (two or more). Returns
    // whether a status window exists.
    bool create(HWND parent, int controlId, int partCount, const int* edges);
    // Shows (creating it again, the parent growing) or hides (destroying it, the parent shrinking) the
    // bar; the parts are kept.
    void show(bool visible);
    // Frees the parts and removes the bar; the parent shrinks.
    void destroy();

    // Writes into a part; nothing without a bar, for a part out of range or a text of 128 characters
    // or more.
    void setText(const char* text, int part);
    // Writes the local time and date, "HH:MM:SS MM/DD/YY", into a part without borders.
    void setTimeText(int part);

    HWND getStatusWindow() const { return statusWindow_; }
    int getPartCount() const { return partCount_; }
    SIZE getBarSize() const { return barSize_; }

  private:
    HWND createStatusWindow();
    void resizeParent(int deltaHeight);

    HWND parent_ = nullptr;
    int controlId_ = 0;
    HWND statusWindow_ = nullptr;
    int partCount_ = 0;
    std::vector<int> edges_;
    SIZE barSize_ = {0, 0};
};
