#pragma once
// The parameter list of a result view (the map, SNR and tomography views): a settings list whose value
// cells are edited in place while the list takes input, each finished edit handed to the view.
#include <windows.h>

#include <functional>

#include "dialogs/SettingsList.h"

class ViewParameterList : public SettingsList {
  public:
    using SettingsList::SettingsList;

    // The view's share of a message: its Enter and Escape (the view lives as long as the main window,
    // so they close nothing; Escape ends an edit in progress), the list's notifications and its edit
    // timer. True when the message is the list's, with the dialog procedure's result in `result`;
    // `apply`(row) reads the row at the end of an edit that brought a text.
    bool onViewMessage(UINT message, WPARAM wParam, LPARAM lParam, const std::function<void(int)>& apply,
                       INT_PTR& result);
    bool isEditing() const { return editing_; }
    // The view's frames: sunken around the list, raised 2 pixels around each of two button groups.
    void paintViewFrames(int firstGroupFirst, int firstGroupLast, int secondGroupFirst, int secondGroupLast);

  private:
    INT_PTR onListNotify(const NMHDR* header, const std::function<void(int)>& apply);

    bool editing_ = false;
};
