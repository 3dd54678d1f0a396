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
        guitest::pumpFor(30);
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
};

// The numbers typed with the keyboard's characters, through the dialog's loop, then OK.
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
    }
    gui_test::clickButton(dialog, IDOK);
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
    guitest::pumpFor(50);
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
    guitest::pumpFor(20);
    EXPECT_TRUE(hasStyle(window(), WS_HSCROLL));
    EXPECT_TRUE(hasStyle(window(), WS_VSCROLL));
    SendMessageA(window(), WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_GT(GetScrollPos(window(), SB_HORZ), 0);

    command(ID_BITMAP_FIT_CLIENT_TO_IMAGE);
    guitest::pumpFor(20);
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
    guitest::pumpFor(20);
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
    guitest::pumpFor(20);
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

// On a white 50 x 40 picture: OK with a valid format makes a new black picture; OK with one that the
// platform refuses (width 0) keeps the old picture, filled black; Cancel changes nothing.
TEST_F(DisplayWindow, BitmapOptionsOkRefusedOrCancelled) {
    struct Case {
        BitmapOptions options;
        int width;
        int height;
        int bits;
        COLORREF pixel;
    };
    const Case cases[] = {
        {{"64", "32", "32", IDOK}, 64, 32, 32, RGB(0, 0, 0)},
        {{"0", "32", "32", IDOK}, 50, 40, 32, RGB(0, 0, 0)},
        {{"64", "32", "32", IDCANCEL}, 50, 40, 32, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options.width) + (c.options.button == IDOK ? " OK" : " Cancel"));
        open(50, 40);
        dialog().erase(RGB(255, 255, 255));
        BitmapOptions options = c.options;
        gui_test::ModalAction answer("Bitmap Options", fillBitmapOptions, &options);
        command(ID_BITMAP_FORMAT);
        EXPECT_TRUE(answer.done());
        EXPECT_EQ(dialog().getWidth(), c.width);
        EXPECT_EQ(dialog().getHeight(), c.height);
        EXPECT_EQ(dialog().getHeader().bmBitsPixel, c.bits);
        EXPECT_EQ(dialog().getPixel(10, 10), c.pixel);
        DestroyWindow(window());
        EXPECT_EQ(cell_, nullptr);
    }
}

// The edits of Bitmap Options are Unicode windows, so a key reaches them as typed: fullwidth digits,
// which a narrow edit turned into the look-alike digits of the legacy code page, are no number, and
// the picture keeps its size.
TEST_F(DisplayWindow, BitmapOptionsTakeTheNumbersAsTyped) {
    const struct {
        std::wstring width;
        int widthAfter;
    } cases[] = {{L"64", 64}, {L"\uff16\uff14", 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widthAfter);
        open(50, 40);
        TypedBitmapOptions options{c.width, L"32", L"24"};
        gui_test::ModalAction answer("Bitmap Options", typeBitmapOptions, &options);
        command(ID_BITMAP_FORMAT);
        EXPECT_TRUE(answer.done());
        for (bool unicode : options.unicode) EXPECT_TRUE(unicode);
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
