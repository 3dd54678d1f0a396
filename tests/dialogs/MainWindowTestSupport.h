#pragma once
// The main window as the program opens it, for the tests that drive it or one of its views: a
// fixture that opens it with its views and worker before each test and closes it afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

class QuillonDialog;
class SolidThreadResult;

namespace mainwindowtest {

class MainWindowFixture : public ::testing::Test {
  protected:
    // `settle_ms`: how long messages are pumped after the window is made, so that what its start-up
    // posted has arrived before a test begins.
    explicit MainWindowFixture(int settle_ms = 30) : settle_ms_(settle_ms) {}

    // The view levels of program start, with the fixture's raiseViewLevels on top, then the main
    // window, its views and its worker.
    void SetUp() override;
    // The view levels of program start again; the main window, if still open, closed with Cancel and
    // waited for. The quit code it posted is kept in `quitCode`.
    void TearDown() override;

    // Raises the level of the views a fixture tests beyond their start value.
    virtual void raiseViewLevels() {}

    QuillonDialog* main = nullptr;
    HWND window = nullptr;
    SolidThreadResult* worker = nullptr;
    std::optional<int> quitCode;

  private:
    int settle_ms_;
};

}  // namespace mainwindowtest
