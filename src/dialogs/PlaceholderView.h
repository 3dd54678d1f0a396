#pragma once
// Stand-ins for the result views until their own classes exist: the windows of their dialog
// resources, with the framework's default behaviour, so that the main window can create, place,
// rotate, show and hide them.
#include "framework/qelDialogTT.h"

class PlaceholderView : public qelDialogTT {
  public:
    PlaceholderView(HWND window, const stcDialogParm* record);
};

// Creates dialog `resourceId` modeless, as a child of (or owned by) `parent`, with `cell` as its object
// cell and `data` as the creation record's data. True when a window was created.
bool createPlaceholderView(HINSTANCE instance, HWND parent, qelDialog** cell, int resourceId, int tooltips,
                           void* data);
