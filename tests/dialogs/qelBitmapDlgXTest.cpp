/*
 * Tests the image window kit qelBitmapDlgXKit against a stub owner window whose procedure logs
 * each WM_APP to WM_APP+20 message into a shared vector. Each test builds a picture into the kit's
 * bitmap, shows the kit's window, drives it with window messages and menu commands, pumps posted
 * messages and then checks the window's rectangle, the kit's stored placement, the picture, the
 * File menu and what reached the owner. One test also records how long a 1024 x 1024 intensity
 * image takes to make and paint, without judging it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/qelBitmapDlgX.h"
#include "dialogs/utilities.h"
#include "framework/GuiTestFiles.h"
#include "framework/GuiTestSupport.h"
#include "geometry/stcMtxQD.h"

namespace {

// A view that owns image windows: records what they post to it.
struct OwnerMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by ownerProcedure and every StubOwner; tests clear it to count only what follows a given
// point.
std::vector<OwnerMessage> ownerMessages;

LRESULT CALLBACK ownerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages are logged and still passed to DefWindowProcA, so the owner otherwise behaves as an
    // ordinary window.
    if (message >= WM_APP && message <= WM_APP + 20) ownerMessages.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

class StubOwner {
  public:
    StubOwner() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ownerProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "QuillonTestImageOwner";
        // After the first StubOwner the registration fails and the failure is ignored; the class
        // stays registered for the process.
        RegisterClassA(&windowClass);
        // A small top-level popup with no owner of its own, so its rectangle is what the image
        // window places itself beside.
        window_ = CreateWindowExA(0, "QuillonTestImageOwner", "owner", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
        // Cleared after creation so messages from earlier tests and from creating this window are
        // not counted.
        ownerMessages.clear();
    }
    ~StubOwner() { DestroyWindow(window_); }
    HWND get() const { return window_; }
    int count(UINT message) const {
        int n = 0;
        for (const OwnerMessage& m : ownerMessages)
            if (m.message == message) ++n;
        return n;
    }

  private:
    HWND window_;
};

void makePicture(qelBitmap& bitmap, int width, int height, COLORREF colour) {
    // ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on and
    // fails on its own later checks.
    ASSERT_TRUE(bitmap.create(nullptr, gui_test::makeBitmapHeader(width, height)));
    bitmap.erase(colour);
}

const HINSTANCE instance = fwtest::instance();

// The kit's window opened (at the kit's placement) on a white picture of 200 x 100 pixels.
void showWhitePicture(qelBitmapDlgXKit& kit, HWND owner, const char* title, int notify) {
    makePicture(kit.bitmap, 200, 100, RGB(255, 255, 255));
    kit.show(instance, owner, title, notify, 0.0f, 0.0f, true);
}

RECT windowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::string menuText(HMENU menu, int position) {
    char text[64] = {};
    // Labels longer than 63 characters come back truncated, and a missing item leaves the text
    // empty.
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof(text), MF_BYPOSITION);
    return text;
}

// Pixels of the scale bar's colour on the window's client area.
int countScaleBarPixels(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return gui_test::countClientPixels(window, client, RGB(255, 0, 0));
}

// Pixels of text in the scale bar's red on a white picture: smoothed glyphs blend the red with the
// white, so a pixel counts when its red stands out from its green and blue.
int countReddishPixels(HWND window, const RECT& area) {
    return gui_test::countClientPixelsWhere(window, area, [](COLORREF p) {
        // With the threshold of 60, pure red (255, 0, 0) counts and a half blend with white near
        // (255, 128, 128) counts since 255 > 188, but a pale (255, 200, 200) does not since 255 is
        // not above 260.
        return GetRValue(p) > GetGValue(p) + 60 && GetRValue(p) > GetBValue(p) + 60;
    });
}

}  // namespace

TEST(qelBitmapDlgX, FirstShowOpensBesideTheOwnersWindowWithTheExportCommands) {
    StubOwner owner;
    SetWindowPos(owner.get(), nullptr, 30, 40, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    qelBitmapDlgXKit kit;
    makePicture(kit.bitmap, 200, 100, RGB(255, 255, 255));
    // The last pixel of the 200 x 100 picture is set apart, so reading it back shows the picture
    // reached the window whole.
    kit.bitmap.setPixel(199, 99, RGB(0, 0, 255));
    kit.show(instance, owner.get(), "Energy deposit", kNotifyOnPositionChanged, 0.0f, 0.0f, true);
    ASSERT_NE(kit.getWindow(), nullptr);
    HWND window = kit.getWindow()->getWindow();
    // At the kit's size, to the right of the owner's top-level window, tops aligned.
    const RECT r = windowRect(window);
    const RECT ownerRect = windowRect(owner.get());
    // The owner sits at x 30 with width 200, so the window is expected at left 230 and top 40.
    EXPECT_EQ(r.left, ownerRect.right);
    EXPECT_EQ(r.top, ownerRect.top);
    EXPECT_EQ(kit.placement.restoredLeft, ownerRect.right);
    EXPECT_EQ(r.right - r.left, 512);
    EXPECT_EQ(r.bottom - r.top, 512);
    EXPECT_EQ(guitest::windowText(window), "Energy deposit");
    EXPECT_TRUE(kit.getWindow()->isFitToClient());
    EXPECT_EQ(kit.getWindow()->getOwner(), owner.get());
    EXPECT_EQ(kit.getWindow()->getWidth(), 200);
    EXPECT_EQ(kit.getWindow()->getPixel(199, 99), RGB(0, 0, 255));

    HMENU file = GetSubMenu(GetMenu(window), 0);
    const int items = GetMenuItemCount(file);
    ASSERT_GE(items, 3);
    // The last two File items are the export commands, with a separator at items - 3 before them.
    EXPECT_EQ(GetMenuItemID(file, items - 2), static_cast<UINT>(ID_IMAGE_SAVE_DATA));
    EXPECT_EQ(menuText(file, items - 2), "Save Data As...");
    EXPECT_EQ(GetMenuItemID(file, items - 1), static_cast<UINT>(ID_IMAGE_SAVE_ALL_DATA));
    EXPECT_EQ(menuText(file, items - 1), "Save All Data As...");
    EXPECT_EQ(GetMenuState(file, static_cast<UINT>(items - 3), MF_BYPOSITION) & MF_SEPARATOR,
              static_cast<UINT>(MF_SEPARATOR));

    SendMessageA(window, WM_COMMAND, ID_IMAGE_SAVE_DATA, 0);
    SendMessageA(window, WM_COMMAND, ID_IMAGE_SAVE_ALL_DATA, 0);
    // The owner is reached by posted messages, so the counts are checked only after pumpPosted
    // delivers them.
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_EQ(owner.count(WM_APP + 2), 1);
    EXPECT_EQ(owner.count(WM_APP + 3), 1);
}

namespace {

void confirmBitmapOptions(HWND dialog, void*) {
    gui_test::clickButton(dialog, IDOK);
}

}  // namespace

TEST(qelBitmapDlgX, ConfirmedBitmapFormatAppendsTheExportItemsOnceMore) {
    StubOwner owner;
    qelBitmapDlgXKit kit;
    showWhitePicture(kit, owner.get(), "Image", 0);
    ASSERT_NE(kit.window, nullptr);
    HWND window = kit.getWindow()->getWindow();
    HMENU file = GetSubMenu(GetMenu(window), 0);
    const int before = GetMenuItemCount(file);
    // ModalAction answers the modal dialog titled "Bitmap Options" with OK while SendMessageA is
    // blocked inside it.
    gui_test::ModalAction answer("Bitmap Options", confirmBitmapOptions, nullptr);
    SendMessageA(window, WM_COMMAND, ID_BITMAP_FORMAT, 0);
    EXPECT_TRUE(answer.done());
    // Three more items, a separator and the two export commands, with the last at before + 2.
    EXPECT_EQ(GetMenuItemCount(file), before + 3);
    EXPECT_EQ(GetMenuItemID(file, before + 2), static_cast<UINT>(ID_IMAGE_SAVE_ALL_DATA));
}

TEST(qelBitmapDlgX, TellsItsOwnerOfSizeChangesByTheNotifyKind) {
    StubOwner owner;
    qelBitmapDlgXKit kit;
    showWhitePicture(kit, owner.get(), "Image", kNotifyOnPositionChanged);
    ASSERT_NE(kit.getWindow(), nullptr);
    HWND window = kit.getWindow()->getWindow();
    // Messages posted while showing are pumped and then discarded, so only the resize below is
    // counted.
    EXPECT_TRUE(guitest::pumpPosted());
    ownerMessages.clear();

    SetWindowPos(window, nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(guitest::pumpPosted());
    ASSERT_EQ(owner.count(WM_APP + 1), 1);
    // The notification carries -1 as wParam and the image window's handle as lParam.
    EXPECT_EQ(ownerMessages.back().wParam, static_cast<WPARAM>(-1));
    EXPECT_EQ(ownerMessages.back().lParam, reinterpret_cast<LPARAM>(window));
    EXPECT_EQ(kit.placement.width, 600);
    EXPECT_EQ(kit.placement.height, 400);
    EXPECT_EQ(kit.placement.restoredWidth, 600);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(kit.placement.clientWidth, client.right);
    EXPECT_EQ(kit.placement.clientHeight, client.bottom);

    // Drawn at this size once: a second request for it is dropped, a queued newer one wins.
    EXPECT_TRUE(kit.acceptRedrawRequest(owner.get()));
    EXPECT_FALSE(kit.acceptRedrawRequest(owner.get()));
    SetWindowPos(window, nullptr, 0, 0, 610, 400, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(window, nullptr, 0, 0, 620, 400, SWP_NOMOVE | SWP_NOZORDER);
    // Each resize posts WM_APP+1; with the second still queued after the first is removed, the
    // request is refused as outdated, and once that one is removed too it is accepted.
    MSG first;
    ASSERT_TRUE(PeekMessageA(&first, owner.get(), WM_APP + 1, WM_APP + 1, PM_REMOVE));
    EXPECT_FALSE(kit.acceptRedrawRequest(owner.get()));
    ASSERT_TRUE(PeekMessageA(&first, owner.get(), WM_APP + 1, WM_APP + 1, PM_REMOVE));
    EXPECT_TRUE(kit.acceptRedrawRequest(owner.get()));

    // Notify kind 0: never.
    kit.show(instance, owner.get(), "Image", 0, 0.0f, 0.0f, false);
    ownerMessages.clear();
    SetWindowPos(window, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_EQ(owner.count(WM_APP + 1), 0);
    EXPECT_EQ(kit.placement.width, 500);
}

TEST(qelBitmapDlgX, ASecondShowKeepsTheRectangleAndTakesTheNewPicture) {
    StubOwner owner;
    qelBitmapDlgXKit kit;
    showWhitePicture(kit, owner.get(), "First", 0);
    ASSERT_NE(kit.getWindow(), nullptr);
    HWND window = kit.getWindow()->getWindow();
    // Moved and sized away from the kit's placement, so the check below shows the second show
    // keeps the live rectangle.
    SetWindowPos(window, nullptr, 80, 90, 400, 300, SWP_NOZORDER);
    const RECT before = windowRect(window);

    makePicture(kit.bitmap, 300, 50, RGB(0, 255, 0));
    kit.show(instance, owner.get(), "Second", 0, 0.0f, 0.0f, true);
    // The second show reuses the same window handle instead of making a new window.
    EXPECT_EQ(kit.getWindow()->getWindow(), window);
    const RECT after = windowRect(window);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(kit.getWindow()->getWidth(), 300);
    EXPECT_EQ(kit.getWindow()->getHeight(), 50);
    // The middle of the new 300 x 50 green picture.
    EXPECT_EQ(kit.getWindow()->getPixel(150, 25), RGB(0, 255, 0));
    EXPECT_EQ(guitest::windowText(window), "Second");
}

TEST(qelBitmapDlgX, ClosingClearsTheCellAndTheNextShowUsesTheRestoredRectangle) {
    StubOwner owner;
    qelBitmapDlgXKit kit;
    showWhitePicture(kit, owner.get(), "Image", 0);
    ASSERT_NE(kit.window, nullptr);
    SetWindowPos(kit.getWindow()->getWindow(), nullptr, 100, 120, 300, 200, SWP_NOZORDER);
    // Posted, not sent, so the close takes effect only when pumpPosted delivers it.
    PostMessageA(kit.getWindow()->getWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(guitest::pumpPosted());
    // Closing empties the kit's window cell but keeps the rectangle last seen for the next show.
    EXPECT_EQ(kit.window, nullptr);
    EXPECT_EQ(kit.placement.restoredLeft, 100);

    kit.show(instance, owner.get(), "Image", 0, 0.0f, 0.0f, true);
    ASSERT_NE(kit.window, nullptr);
    const RECT r = windowRect(kit.getWindow()->getWindow());
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
}

TEST(qelBitmapDlgX, ScaleBarOnlyWithBothExtents) {
    EXPECT_DOUBLE_EQ(qelBitmapDlgX::computeScaleBarValue(58, 10.0f), 10.0);
    EXPECT_DOUBLE_EQ(qelBitmapDlgX::computeScaleBarValue(108, 10.0f), 5.0);
    EXPECT_DOUBLE_EQ(qelBitmapDlgX::computeScaleBarValue(8, 10.0f), 10.0);  // too narrow: over 50

    StubOwner owner;
    qelBitmapDlgXKit kit;
    makePicture(kit.bitmap, 200, 200, RGB(255, 255, 255));
    // Only the first extent is nonzero here, so no scale bar pixels are expected; the next show
    // gives both.
    kit.show(instance, owner.get(), "Image", 0, 100.0f, 0.0f, true);
    ASSERT_NE(kit.window, nullptr);
    HWND window = kit.getWindow()->getWindow();
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_EQ(countScaleBarPixels(window), 0);
    kit.show(instance, owner.get(), "Image", 0, 100.0f, 80.0f, true);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_GT(countScaleBarPixels(window), 50);
    // The vertical bar's value, written upwards along the left edge, left of its line (which lies
    // at a font height + 10 pixels from the edge) and above the horizontal bar: its own pixels, not
    // only the lines'.
    RECT client{};
    GetClientRect(window, &client);
    const int fh = kit.getWindow()->getFontHeight();
    // With a font height of 16 the strip is 22 pixels wide and stops 26 pixels above the client
    // bottom.
    const RECT valueStrip{0, 0, fh + 6, client.bottom - fh - 10};
    EXPECT_GT(countReddishPixels(window, valueStrip), 20);
}

TEST(qelBitmapDlgX, ShowsALargeIntensityImageAndLogsItsTime) {
    const int n = 1024;
    stcMtxQD matrix(n, n, false);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) matrix[i][j] = static_cast<double>((i ^ j) & 0xFF);
    StubOwner owner;
    qelBitmapDlgXKit kit;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    // Timing starts before the bitmap is made and ends after UpdateWindow, which paints at once,
    // so both making and painting are measured.
    QueryPerformanceCounter(&start);
    ASSERT_TRUE(makeIntensityBitmap(owner.get(), matrix, kit.bitmap, false));
    kit.show(instance, owner.get(), "Intensity", kNotifyOnPositionChanged, 0.0f, 0.0f, true);
    ASSERT_NE(kit.window, nullptr);
    UpdateWindow(kit.getWindow()->getWindow());
    QueryPerformanceCounter(&end);
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    // A figure for the record, not a pass mark: speed is measured, not tested.
    RecordProperty("intensity_1024_seconds", std::to_string(seconds));
    std::printf("[ figure   ] 1024 x 1024 intensity bitmap made and shown in %.3f s\n", seconds);
    EXPECT_EQ(kit.getWindow()->getWidth(), n);
    // At (3, 5) the matrix holds 3 ^ 5 = 6, so the pixel is grey level 6 in all three channels.
    EXPECT_EQ(kit.bitmap.getPixel(3, 5), RGB(6 * 255 / 255, 6, 6));
}

TEST(qelBitmapDlgX, APictureTheUserOpensStaysUntilTheOwnerShowsAGraphAgain) {
    StubOwner owner;
    qelBitmapDlgXKit kit;
    showWhitePicture(kit, owner.get(), "Graph", kNotifyOnPositionChanged);
    ASSERT_NE(kit.window, nullptr);
    HWND window = kit.getWindow()->getWindow();
    EXPECT_TRUE(guitest::pumpPosted());
    qelBitmap picture;
    makePicture(picture, 120, 80, RGB(0, 0, 255));
    const std::string path = gui_test::outputPath("image_window_open.bmp");
    // Saved to disk so the open command below reads it back through the file dialog.
    ASSERT_TRUE(picture.saveBmp(path.c_str()));

    // Opened: the window fits itself to the picture, and the owner is not asked to draw over it,
    // neither then nor when the user sizes the window.
    ownerMessages.clear();
    {
        // The first open gets the saved path, the second gets no name, as when the user cancels.
        guitest::FileNameAnswers answers({path, std::nullopt});
        SendMessageA(window, WM_COMMAND, ID_BITMAP_OPEN, 0);
        EXPECT_TRUE(guitest::pumpPosted());
        EXPECT_EQ(owner.count(WM_IMAGE_WINDOW_MOVED), 0);
        RECT client{};
        GetClientRect(window, &client);
        // The client area fits the 120 x 80 picture exactly.
        EXPECT_EQ(client.right, 120);
        EXPECT_EQ(client.bottom, 80);
        EXPECT_EQ(kit.getWindow()->getPixel(60, 40), RGB(0, 0, 255));
        SetWindowPos(window, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_TRUE(guitest::pumpPosted());
        EXPECT_EQ(owner.count(WM_IMAGE_WINDOW_MOVED), 0);
        // A cancelled open keeps the hold.
        SendMessageA(window, WM_COMMAND, ID_BITMAP_OPEN, 0);
        // The picture hold outlasts the cancelled open.
        EXPECT_TRUE(kit.getWindow()->showsUserPicture());
    }

    // The owner's next graph takes the window back: size changes reach the owner again.
    showWhitePicture(kit, owner.get(), "Graph", kNotifyOnPositionChanged);
    // Showing a graph again ends the user's picture hold.
    EXPECT_FALSE(kit.getWindow()->showsUserPicture());
    SetWindowPos(window, nullptr, 0, 0, 320, 260, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(guitest::pumpPosted());
    EXPECT_GE(owner.count(WM_IMAGE_WINDOW_MOVED), 1);
}
