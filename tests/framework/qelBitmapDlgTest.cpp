#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "GuiTestFiles.h"
#include "framework/FileNameProvider.h"
#include "framework/GuiTestSupport.h"
#include "framework/qelBitmapDlg.h"

namespace {

SIZE clientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return SIZE{r.right, r.bottom};
}

bool hasStyle(HWND window, LONG style) {
    return (GetWindowLongA(window, GWL_STYLE) & style) != 0;
}

// A "Display" window on a black picture of the size, closed at the end of the test.
class DisplayWindow : public ::testing::Test {
  protected:
    void open(int width, int height) {
        BITMAP header = gui_test::makeBitmapHeader(width, height);
        stcDialogParm record(&cell_, 0, nullptr, 0);
        record.data = &header;
        const int created = createDialog(fwtest::instance(), IDD_BITMAP_DISPLAY, nullptr,
                                         qelDialogProcedure<qelBitmapDlg>, 0, &record);
        ASSERT_NE(created, 0);
        ASSERT_NE(cell_, nullptr);
        EXPECT_TRUE(guitest::pumpPosted());
    }
    void TearDown() override {
        if (cell_ != nullptr) DestroyWindow(cell_->getWindow());
        EXPECT_EQ(cell_, nullptr);
    }
    qelBitmapDlg& dialog() { return *static_cast<qelBitmapDlg*>(cell_); }
    HWND window() { return cell_->getWindow(); }
    void command(int id) { SendMessageA(window(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    qelDialog* cell_ = nullptr;
};

struct BitmapOptions {
    const char* width;
    const char* height;
    const char* bits;
    int button;
};

void fillBitmapOptions(HWND dialog, void* context) {
    const auto* options = static_cast<const BitmapOptions*>(context);
    SetDlgItemTextA(dialog, IDC_BITMAP_WIDTH, options->width);
    SetDlgItemTextA(dialog, IDC_BITMAP_HEIGHT, options->height);
    SetDlgItemTextA(dialog, IDC_BITMAP_BITS, options->bits);
    gui_test::clickButton(dialog, options->button);
}

struct TypedBitmapOptions {
    std::wstring width;
    std::wstring height;
    std::wstring bits;
    bool unicode[3] = {};  // each edit was a Unicode window
    bool refused = false;  // OK left the dialog open
};

// Presses a dialog's button and returns once the dialog has answered it: the dialog is then still
// open only when it refused the press.
bool pressLeavesItOpen(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    return IsWindow(dialog) && IsWindowVisible(dialog);
}

// The numbers typed with the keyboard's characters, through the dialog's loop, then OK; Cancel when OK
// refused them.
void typeBitmapOptions(HWND dialog, void* context) {
    auto* options = static_cast<TypedBitmapOptions*>(context);
    const std::pair<int, const std::wstring*> edits[] = {{IDC_BITMAP_WIDTH, &options->width},
                                                         {IDC_BITMAP_HEIGHT, &options->height},
                                                         {IDC_BITMAP_BITS, &options->bits}};
    for (int i = 0; i < 3; ++i) {
        HWND edit = GetDlgItem(dialog, edits[i].first);
        options->unicode[i] = IsWindowUnicode(edit) != FALSE;
        SendMessageW(edit, EM_SETSEL, 0, -1);
        guitest::postTypedText(edit, *edits[i].second);
        guitest::pumpPending();
    }
    options->refused = pressLeavesItOpen(dialog, IDOK);
    if (options->refused) pressLeavesItOpen(dialog, IDCANCEL);
}

}  // namespace

TEST_F(DisplayWindow, OpensFittedToItsPictureWithoutScrollBars) {
    open(120, 90);
    const SIZE client = clientSize(window());
    EXPECT_EQ(client.cx, 120);
    EXPECT_EQ(client.cy, 90);
    EXPECT_FALSE(hasStyle(window(), WS_HSCROLL));
    EXPECT_FALSE(hasStyle(window(), WS_VSCROLL));
    EXPECT_FALSE(dialog().isFitToClient());
    EXPECT_EQ(dialog().getBackgroundColour(), GetSysColor(COLOR_APPWORKSPACE));
}

TEST_F(DisplayWindow, ScrollBarsFollowThePictureAndFittingTheClientRestoresIt) {
    open(120, 90);
    // Larger than the picture: still no bars.
    dialog().erase(RGB(255, 255, 255));
    dialog().repaint();
    SetWindowPos(window(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_FALSE(hasStyle(window(), WS_HSCROLL));
    EXPECT_FALSE(hasStyle(window(), WS_VSCROLL));
    // The picture at the origin, the uncovered bands right of and below it in the workspace colour.
    const COLORREF workspace = GetSysColor(COLOR_APPWORKSPACE);
    ASSERT_NE(workspace, RGB(255, 255, 255));
    EXPECT_EQ(gui_test::countClientPixels(window(), RECT{0, 0, 120, 90}, RGB(255, 255, 255)), 120 * 90);
    EXPECT_EQ(gui_test::countClientPixels(window(), RECT{130, 10, 200, 80}, workspace), 70 * 70);
    EXPECT_EQ(gui_test::countClientPixels(window(), RECT{10, 100, 110, 150}, workspace), 100 * 50);
    // Smaller: both bars, the range reaching the picture's end.
    SetWindowPos(window(), nullptr, 0, 0, 90, 80, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_TRUE(hasStyle(window(), WS_HSCROLL));
    EXPECT_TRUE(hasStyle(window(), WS_VSCROLL));
    SendMessageA(window(), WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_GT(GetScrollPos(window(), SB_HORZ), 0);

    command(ID_BITMAP_FIT_CLIENT_TO_IMAGE);
    EXPECT_TRUE(guitest::pumpPosted());
    const SIZE client = clientSize(window());
    EXPECT_EQ(client.cx, 120);
    EXPECT_EQ(client.cy, 90);
    EXPECT_FALSE(hasStyle(window(), WS_HSCROLL));
    EXPECT_EQ(GetScrollPos(window(), SB_HORZ), 0);
}

TEST_F(DisplayWindow, FitImageToClientTogglesTheCheckAndHidesTheBars) {
    open(120, 90);
    SetWindowPos(window(), nullptr, 0, 0, 90, 80, SWP_NOMOVE | SWP_NOZORDER);
    command(ID_BITMAP_FIT_IMAGE_TO_CLIENT);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_TRUE(dialog().isFitToClient());
    EXPECT_EQ(GetMenuState(GetMenu(window()), ID_BITMAP_FIT_IMAGE_TO_CLIENT, MF_BYCOMMAND) & MF_CHECKED,
              static_cast<UINT>(MF_CHECKED));
    EXPECT_FALSE(hasStyle(window(), WS_HSCROLL));
    EXPECT_FALSE(hasStyle(window(), WS_VSCROLL));
    command(ID_BITMAP_FIT_IMAGE_TO_CLIENT);
    EXPECT_FALSE(dialog().isFitToClient());
    EXPECT_TRUE(hasStyle(window(), WS_HSCROLL));
}

TEST_F(DisplayWindow, OpensAndSavesThroughTheFileDialogs) {
    // A picture to open: 240 x 130, white with one red pixel.
    qelBitmap source;
    ASSERT_TRUE(source.create(nullptr, gui_test::makeBitmapHeader(240, 130)));
    source.erase(RGB(255, 255, 255));
    source.setPixel(7, 5, RGB(255, 0, 0));
    const std::string openPath = gui_test::outputPath("display_open.bmp");
    ASSERT_TRUE(source.saveBmp(openPath.c_str()));
    const std::string savePath = gui_test::outputPath("display_saved.bmp");
    DeleteFileA(savePath.c_str());

    guitest::FileNameAnswers answers({openPath, savePath, std::nullopt});
    const std::vector<FileNameRequest>& requests = answers.requests();

    open(100, 100);
    command(ID_BITMAP_OPEN);
    EXPECT_TRUE(guitest::pumpPosted());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].title, "Select Image File");
    const char filter[] = "Bitmap Files (*.bmp)\0*.bmp\0Gif Files (*.gif)\0*.gif\0";
    EXPECT_EQ(requests[0].filter, std::string(filter, sizeof(filter)));
    EXPECT_EQ(requests[0].flags, static_cast<DWORD>(0x1808));
    EXPECT_EQ(dialog().getWidth(), 240);
    EXPECT_EQ(dialog().getHeight(), 130);
    EXPECT_EQ(dialog().getPixel(7, 5), RGB(255, 0, 0));
    const SIZE client = clientSize(window());
    EXPECT_EQ(client.cx, 240);
    EXPECT_EQ(client.cy, 130);

    command(ID_BITMAP_SAVE_AS);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].save);
    qelBitmap saved;
    ASSERT_TRUE(saved.loadForWindow(nullptr, savePath.c_str()));
    EXPECT_EQ(saved.getWidth(), 240);
    EXPECT_EQ(saved.getPixel(7, 5), RGB(255, 0, 0));

    // A cancelled open keeps the picture; "&New" and "&Save" do nothing.
    command(ID_BITMAP_OPEN);
    command(ID_BITMAP_NEW);
    command(ID_BITMAP_SAVE);
    EXPECT_EQ(requests.size(), 3u);
    EXPECT_EQ(dialog().getWidth(), 240);
}

TEST_F(DisplayWindow, GifFilesAreRefusedAndThePictureStays) {
    const std::string gif = gui_test::outputPath("display.gif");
    {
        HANDLE file = CreateFileA(gif.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, "GIF89a", 6, &written, nullptr);
        CloseHandle(file);
    }
    guitest::FileNameAnswers answers({gif});
    open(50, 40);
    command(ID_BITMAP_OPEN);
    EXPECT_EQ(dialog().getWidth(), 50);
    EXPECT_EQ(dialog().getHeight(), 40);
}

// On a white 50 x 40 picture: OK with a valid format makes a new black picture; OK with a size that
// the system makes no picture of keeps the old picture as it was, and says so; Cancel changes nothing.
TEST_F(DisplayWindow, BitmapOptionsOkRefusedOrCancelled) {
    struct Case {
        BitmapOptions options;
        int width;
        int height;
        int bits;
        COLORREF pixel;
        const char* box;  // the text of the box shown, or none
    };
    const Case cases[] = {
        {{"64", "32", "32", IDOK}, 64, 32, 32, RGB(0, 0, 0), nullptr},
        {{"100000", "100000", "32", IDOK},
         50,
         40,
         32,
         RGB(255, 255, 255),
         "The system cannot make a picture of 100000 x 100000 pixels at 32 bits per pixel; the picture is as "
         "it was."},
        {{"64", "32", "32", IDCANCEL}, 50, 40, 32, RGB(255, 255, 255), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options.width) + (c.options.button == IDOK ? " OK" : " Cancel"));
        open(50, 40);
        dialog().erase(RGB(255, 255, 255));
        BitmapOptions options = c.options;
        guitest::DialogAnswerer answerer;
        answerer.answerBoxesOnly();
        gui_test::ModalAction answer("Bitmap Options", fillBitmapOptions, &options);
        command(ID_BITMAP_FORMAT);
        EXPECT_TRUE(answer.done());
        if (c.box == nullptr) {
            EXPECT_TRUE(answerer.boxes().empty());
        } else {
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].caption, "Bitmap Options Error");
            EXPECT_EQ(answerer.boxes()[0].text, c.box);
        }
        EXPECT_EQ(dialog().getWidth(), c.width);
        EXPECT_EQ(dialog().getHeight(), c.height);
        EXPECT_EQ(dialog().getHeader().bmBitsPixel, c.bits);
        EXPECT_EQ(dialog().getPixel(10, 10), c.pixel);
        DestroyWindow(window());
        EXPECT_EQ(cell_, nullptr);
    }
}

struct RefusedOption {
    int field;
    std::wstring text;
    // What OK with it did: the dialog still open, the field's text afterwards.
    bool stayedOpen = false;
    std::string fieldAfterwards;
};

// A good format with `text` in one field, OK; then, in the dialog if it is still open, that field's
// good value and OK again.
void refuseThenCorrect(HWND dialog, void* context) {
    auto* option = static_cast<RefusedOption*>(context);
    const std::pair<int, const wchar_t*> good[] = {
        {IDC_BITMAP_WIDTH, L"64"}, {IDC_BITMAP_HEIGHT, L"32"}, {IDC_BITMAP_BITS, L"32"}};
    for (const auto& [field, text] : good) SetDlgItemTextW(dialog, field, text);
    SetDlgItemTextW(dialog, option->field, option->text.c_str());
    option->stayedOpen = pressLeavesItOpen(dialog, IDOK);
    if (!option->stayedOpen) return;
    option->fieldAfterwards = guitest::windowText(GetDlgItem(dialog, option->field));
    for (const auto& [field, text] : good)
        if (field == option->field) SetDlgItemTextW(dialog, field, text);
    pressLeavesItOpen(dialog, IDOK);
}

// A value that is no whole number in its field's range is refused at OK: one box names the value and
// the range, as the settings cells do, the field shows the picture's value again and the dialog stays
// open; the good value typed then is taken.
TEST_F(DisplayWindow, BitmapOptionsRefuseWhatIsNoWholeNumberInItsRange) {
    const std::string extent = "; it must be a whole number in [1, 134217727] pixels";
    const struct {
        int field;
        std::wstring text;
        const char* caption;
        std::string box;
    } cases[] = {
        {IDC_BITMAP_WIDTH, L"abc", "Bitmap Width Error", "Bitmap Width \"abc\" is not a number" + extent},
        {IDC_BITMAP_HEIGHT, L"", "Bitmap Height Error", "Bitmap Height \"\" is not a number" + extent},
        {IDC_BITMAP_WIDTH, L"\uff16\uff14", "Bitmap Width Error",
         "Bitmap Width \"\xef\xbc\x96\xef\xbc\x94\" is not a number" + extent},
        {IDC_BITMAP_WIDTH, L"6\t4", "Bitmap Width Error",
         "Bitmap Width \"6\\x094\" is not a number" + extent},
        // A long paste is quoted by its first 40 bytes.
        {IDC_BITMAP_HEIGHT, std::wstring(45, L'7') + L"px", "Bitmap Height Error",
         "Bitmap Height \"" + std::string(40, '7') + "...\" is not a number" + extent},
        {IDC_BITMAP_WIDTH, L"12.5", "Bitmap Width Error",
         "Bitmap Width \"12.5\" is not a whole number written in digits" + extent},
        {IDC_BITMAP_WIDTH, L"0", "Bitmap Width Error", "Bitmap Width must be in [1, 134217727] pixels"},
        {IDC_BITMAP_HEIGHT, L"-5", "Bitmap Height Error", "Bitmap Height must be in [1, 134217727] pixels"},
        {IDC_BITMAP_HEIGHT, L"134217728", "Bitmap Height Error",
         "Bitmap Height must be in [1, 134217727] pixels"},
        {IDC_BITMAP_WIDTH, L"99999999999999999999", "Bitmap Width Error",
         "Bitmap Width must be in [1, 134217727] pixels"},
        {IDC_BITMAP_BITS, L"0", "Bits per Pixel Error", "Bits per Pixel must be in [1, 32] bits"},
        {IDC_BITMAP_BITS, L"33", "Bits per Pixel Error", "Bits per Pixel must be in [1, 32] bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        open(50, 40);
        RefusedOption option{c.field, c.text, false, std::string()};
        guitest::DialogAnswerer answerer;
        answerer.answerBoxesOnly();
        gui_test::ModalAction answer("Bitmap Options", refuseThenCorrect, &option);
        command(ID_BITMAP_FORMAT);
        EXPECT_TRUE(answer.done());
        EXPECT_TRUE(option.stayedOpen);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].caption, c.caption);
        EXPECT_EQ(answerer.boxes()[0].text, c.box);
        const char* shownBefore = c.field == IDC_BITMAP_WIDTH    ? "50"
                                  : c.field == IDC_BITMAP_HEIGHT ? "40"
                                                                 : "32";
        EXPECT_EQ(option.fieldAfterwards, shownBefore);
        // The value typed over it is taken.
        EXPECT_EQ(dialog().getWidth(), 64);
        EXPECT_EQ(dialog().getHeight(), 32);
        DestroyWindow(window());
        EXPECT_EQ(cell_, nullptr);
    }
}

// The edits of Bitmap Options are Unicode windows, so a key reaches them as typed: fullwidth digits,
// which a narrow edit turned into the look-alike digits of the legacy code page, are no number, and
// OK refuses them, naming them as typed; the picture keeps its size.
TEST_F(DisplayWindow, BitmapOptionsTakeTheNumbersAsTyped) {
    const struct {
        std::wstring width;
        int widthAfter;
        const char* box;  // the text of the box shown, or none
    } cases[] = {
        {L"64", 64, nullptr},
        {L"\uff16\uff14", 50,
         "Bitmap Width \"\xef\xbc\x96\xef\xbc\x94\" is not a number; it must be a whole number in [1, "
         "134217727] pixels"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widthAfter);
        open(50, 40);
        TypedBitmapOptions options{c.width, L"32", L"24"};
        guitest::DialogAnswerer answerer;
        answerer.answerBoxesOnly();
        gui_test::ModalAction answer("Bitmap Options", typeBitmapOptions, &options);
        command(ID_BITMAP_FORMAT);
        EXPECT_TRUE(answer.done());
        for (bool unicode : options.unicode) EXPECT_TRUE(unicode);
        EXPECT_EQ(options.refused, c.box != nullptr);
        if (c.box == nullptr) {
            EXPECT_TRUE(answerer.boxes().empty());
        } else {
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_EQ(answerer.boxes()[0].text, c.box);
        }
        EXPECT_EQ(dialog().getWidth(), c.widthAfter);
        DestroyWindow(window());
        EXPECT_EQ(cell_, nullptr);
    }
}

TEST_F(DisplayWindow, OneBitPictureSavesAsAValidFile) {
    // Reachable by a user: 1 bit per pixel in Bitmap Options, then Save As.
    open(50, 40);
    BitmapOptions options{"13", "7", "1", IDOK};
    gui_test::ModalAction answer("Bitmap Options", fillBitmapOptions, &options);
    command(ID_BITMAP_FORMAT);
    ASSERT_EQ(dialog().getHeader().bmBitsPixel, 1);
    const std::string path = gui_test::outputPath("display_1bpp.bmp");
    guitest::FileNameAnswers answers({path});
    command(ID_BITMAP_SAVE_AS);
    qelBitmap loaded;
    ASSERT_TRUE(loaded.loadForWindow(nullptr, path.c_str()));
    EXPECT_EQ(loaded.getWidth(), 13);
    EXPECT_EQ(loaded.getHeight(), 7);
    EXPECT_TRUE(gui_test::identifyAccepts(path));
}
