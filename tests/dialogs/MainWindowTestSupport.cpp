#include "dialogs/MainWindowTestSupport.h"

#include "dialogs/QuillonDialog.h"
#include "dialogs/QuillonWindows.h"
#include "dialogs/SolidThreadResult.h"
#include "framework/GuiTestSupport.h"

namespace mainwindowtest {

void MainWindowFixture::SetUp() {
    setViewLevels();
    raiseViewLevels();
    ASSERT_TRUE(createMainDialog(GetModuleHandleA(nullptr), nullptr, &quillonDialogObject, 0, 0, nullptr));
    ASSERT_NE(quillonDialogObject, nullptr);
    main = static_cast<QuillonDialog*>(quillonDialogObject);
    window = main->getWindow();
    worker = simulationThreadObject;
    ASSERT_NE(worker, nullptr);
    guitest::pumpFor(settle_ms_);
}

void MainWindowFixture::TearDown() {
    setViewLevels();
    if (quillonDialogObject != nullptr) {
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(guitest::pumpUntil([] { return quillonDialogObject == nullptr; }));
    }
    quitCode = guitest::takeQuitCode();
}

}  // namespace mainwindowtest
