#pragma once
// What a user types or pastes reaches the program through Unicode windows only. A narrow window
// turns each key into a letter of the system's legacy code page first, with look-alikes ("best fit":
// alpha as "a"), and the program then reads those bytes in its own code page (UTF-8 by its manifest):
// "café" typed became "caf" and a stand-in, another folder. So every editor that the program opens
// is a Unicode window, subclassed in wide form, and its text is read in wide form and turned into the
// program's text by the program's own conversions (setFileNameConversions). Where the code page
// cannot hold a letter (a system that ignores the manifest) it becomes '?', which no name and no
// number takes, never a look-alike that passes for another folder or another number (fullwidth
// "１２" for 12).
#include <windows.h>

#include <string>

// The text of an edit window, read in wide form, in the program's code page: a letter that it cannot
// hold, and a lone half of a surrogate pair, as '?'. Without the program's conversions set, every
// letter beyond ASCII is '?'.
std::string typedText(HWND window);

// Puts text of the program's code page into an edit window, in wide form.
void setTypedText(HWND window, const char* text);

// Makes a plain edit control of a narrow dialog a Unicode window, subclassed in wide form, so that
// keys and pastes reach it as typed; its text is then read with typedText. False for no window.
bool makeUnicodeEdit(HWND edit);
