// The image element: sized and made transparent by its image, drawn with frame 0, and
// transparent to the mouse.
#include "som/bitmap.h"
#include "som/image_wnd.h"
#include "tests/fixtures/call_sequence.h"
#include "tests/fixtures/real_mouse.h"
#include "tests/fixtures/recording_host.h"
#include "tests/fixtures/strip_image.h"

#include <gtest/gtest.h>

namespace {

const int HOST_X = 100, HOST_Y = 100;
const COLORREF YELLOW = RGB(220, 220, 0), CYAN = RGB(0, 200, 200);

// Lets a test set the flags an owning window would have chosen.
class CFlaggedImageWnd : public CSomImageWnd {
public:
    // Replaces the whole flag word without resizing or repainting, so a bit that is not passed is
    // cleared.
    void SetFlags(DWORD flags) { m_dwFlags = flags; }
};

class ImageWnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_host.Create(HOST_X, HOST_Y, 400, 300)); }
    void TearDown() override { m_host.Destroy(); }

    COLORREF Pixel(int x, int y)
    {
        HDC dc = GetDC(m_host.Hwnd());
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(m_host.Hwnd(), dc);
        return c;
    }

    // The host is declared after the element and the log, so it is destroyed before them.
    CCallLog m_log;
    CFlaggedImageWnd m_image;
    CRecordingHost m_host{m_log};
};

TEST_F(ImageWnd, PressOnTheImageReachesTheWindow)
{
    CStripImage picture(50, 40, {YELLOW});
    m_image.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE, 3);
    m_image.SetImage(picture.Get());
    m_host.SetWndPos(&m_image, 20, 20);

    // The pointer is moved in screen coordinates: 130,130 is 30,30 on the host and 10,10 inside
    // the image. The log is cleared after the move, so only the click is compared.
    MovePointerTo(HOST_X + 30, HOST_Y + 30);
    m_log.Clear();
    ClickLeftButton();
    EXPECT_SEQUENCE(m_log,
                    (CallSequence{{"host.WM_LBUTTONDOWN(30,30)"}, {"host.WM_LBUTTONUP(30,30)"}}),
                    "click on the image");
    // The image was created with the id 3, yet a click on it sends the host no command.
    EXPECT_EQ(m_host.m_nCommands, 0);
}

TEST_F(ImageWnd, ImageSetsSizeAndTransparencyAndFrameZeroIsDrawn)
{
    CStripImage opaque(50, 40, {YELLOW, CYAN});
    CStripImage withAlpha(30, 20, {CYAN}, 32);
    // No file exists at this path, so the image has no size to offer, and an autosized element
    // shrinks to 0 x 0.
    CSomBitmap missing(reinterpret_cast<UINT_PTR>(L"C:\\no such folder\\none.bmp"), 1, SOMBMP_BMP);

    // The order matters, because the size carries over: the 30 x 20 of the second step is what
    // both null steps keep. It also survives the fixed-size step, where the 50 x 40 image only
    // clears the transparent bit because autosize is off.
    const struct Step {
        const char *name;
        DWORD flags;  // set before SetImage
        CSomBitmap *image;
        int cx, cy;
        bool transparent;
    } steps[] = {
        {"opaque, autosize", SOMWS_VISIBLE | SOMWS_AUTOSIZE, opaque.Get(), 50, 40, false},
        {"alpha, autosize", SOMWS_VISIBLE | SOMWS_AUTOSIZE, withAlpha.Get(), 30, 20, true},
        {"null keeps size and a set bit", SOMWS_VISIBLE | SOMWS_AUTOSIZE | SOMWS_TRANSPARENT,
         nullptr, 30, 20, true},
        {"null keeps a clear bit", SOMWS_VISIBLE | SOMWS_AUTOSIZE, nullptr, 30, 20, false},
        {"opaque, fixed size", SOMWS_VISIBLE | SOMWS_TRANSPARENT, opaque.Get(), 30, 20, false},
        {"missing, autosize", SOMWS_VISIBLE | SOMWS_AUTOSIZE, &missing, 0, 0, false},
    };
    m_image.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE);
    m_host.SetWndPos(&m_image, 20, 20);
    for (const Step &s : steps) {
        m_image.SetFlags(s.flags);
        m_image.SetImage(s.image);
        EXPECT_EQ(m_image.Width(), s.cx) << s.name;
        EXPECT_EQ(m_image.Height(), s.cy) << s.name;
        EXPECT_EQ((m_image.Flags() & SOMWS_TRANSPARENT) != 0, s.transparent) << s.name;
    }

    // Frame 0 only, at the element's corner; the background around it.
    m_image.SetFlags(SOMWS_VISIBLE | SOMWS_AUTOSIZE);
    // The missing image left the element at 0 x 0, so autosize is needed to bring it back to 50 x
    // 40.
    m_image.SetImage(opaque.Get());
    InvalidateRect(m_host.Hwnd(), nullptr, FALSE);
    UpdateWindow(m_host.Hwnd());
    // The image covers x 20 to 69 and y 20 to 59, so these probe its first and last pixels; cyan
    // would mean that frame 1 was drawn. 70,30 is the first column past it.
    EXPECT_EQ(Pixel(20, 20), YELLOW);
    EXPECT_EQ(Pixel(69, 59), YELLOW);
    EXPECT_EQ(Pixel(70, 30), HOST_BACKGROUND_COLOR);
}

TEST_F(ImageWnd, ImageSetBeforeCreateSizesTheElementInOnCreate)
{
    CStripImage withAlpha(30, 20, {CYAN}, 32);
    m_image.SetImage(withAlpha.Get());  // detached: no size, no repaint
    EXPECT_EQ(m_image.Width(), 0);
    // Autosize arrives only with these flags, so the image set earlier can take effect no sooner
    // than here.
    m_image.Create(&m_host, SOMWS_VISIBLE | SOMWS_AUTOSIZE);
    // OnCreate sized it; Create's own OnSize(0, 0) notice does not change the rectangle.
    EXPECT_EQ(m_image.Width(), 30);
    EXPECT_EQ(m_image.Height(), 20);
    // Create was not given the transparent bit, so it can only have come from the image.
    EXPECT_TRUE(m_image.Flags() & SOMWS_TRANSPARENT);
}

}  // namespace
