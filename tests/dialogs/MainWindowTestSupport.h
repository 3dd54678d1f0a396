#pragma once
// The main window as the program opens it, for the tests that drive it or one of its views: a
// fixture that opens it with its views and worker before each test and closes it afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

class QuillonDialog;
class SolidThreadResult;

namespace mainwindowtest {

class MainWindowFixture : public ::testing::Test {
  protected:
    // The view levels of program start, with the fixture's raiseViewLevels on top, then the main
    // window, its views and its worker; what its start-up posted is handled before a test begins.
    void SetUp() override;
    // The view levels of program start again; the main window, if still open, closed with Cancel and
    // waited for. The quit code it posted is kept in `quitCode`.
    void TearDown() override;

    // Raises the level of the views a fixture tests beyond their start value.
    virtual void raiseViewLevels() {}

    // A spectrum run of a small film writes its result files under `base`; then `startScan` starts a
    // scan of runs of the same length, one electron a slice, and Stop is clicked in the status view
    // during its first run. Nothing is left to continue: Continue starts nothing, and the spectrum
    // run's files stay as they were.
    void expectAStoppedScanLeavesNothingToContinue(const std::string& base,
                                                   const std::function<void()>& startScan);

    QuillonDialog* main = nullptr;
    HWND window = nullptr;
    SolidThreadResult* worker = nullptr;
    std::optional<int> quitCode;
};

}  // namespace mainwindowtest
