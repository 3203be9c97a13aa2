/* The reference programs the bench measures ours against, one executable in four modes:
 *   reference_program sleep    touches user32, gdi32 and COM once, then sleeps a second at
 *                              a time: what any windowless program that waits all day in
 *                              one-second steps costs at least;
 *   reference_program idle     only sleeps a second at a time: no message queue, no drawing
 *                              context, no COM; the least a program that waits can cost;
 *   reference_program window   creates one window, paints it and runs a message loop until
 *                              it is closed: the least a program with a window costs to start;
 *   reference_program blit     copies the whole virtual screen into a new 32-bit DIB section
 *                              in one blit, nine times, and ends with the median time of one
 *                              copy in microseconds as its exit code.
 */
#include <windows.h>
#include <objbase.h>

static LRESULT CALLBACK ReferenceWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        FillRect(hdc, &ps.rcPaint, (HBRUSH)GetStockObject(WHITE_BRUSH));
        EndPaint(hWnd, &ps);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

static int RunWindow(HINSTANCE instance)
{
    WNDCLASSW wc = {0};
    HWND window;
    MSG msg;
    wc.lpfnWndProc = ReferenceWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"OrvaneBenchReference";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, L"reference", WS_POPUP, 100, 100, 582, 382, NULL,
                             NULL, instance, NULL);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

static int Sleeping(void)
{
    MSG msg;
    HDC dc;
    PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE); /* user32: this thread's message queue */
    dc = CreateCompatibleDC(NULL);               /* gdi32 */
    DeleteDC(dc);
    CoInitialize(NULL); /* COM, kept as a worker keeps it once it has shown a window */
    for (;;)
        Sleep(1000);
    return 0;
}

static int Idle(void)
{
    for (;;)
        Sleep(1000);
    return 0;
}

static double Seconds(void)
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)frequency.QuadPart;
}

static int Blit(void)
{
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    double times[9];
    int i, j;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {{0}};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    for (i = 0; i < 9; ++i) {
        const double start = Seconds();
        void *bits = NULL;
        HBITMAP bitmap = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
        HGDIOBJ previous = SelectObject(mem, bitmap);
        BitBlt(mem, 0, 0, w, h, screen, x, y, SRCCOPY);
        GdiFlush();
        SelectObject(mem, previous);
        DeleteObject(bitmap);
        times[i] = Seconds() - start;
    }
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    for (i = 1; i < 9; ++i) { /* insertion sort of nine */
        const double t = times[i];
        for (j = i; j > 0 && times[j - 1] > t; --j)
            times[j] = times[j - 1];
        times[j] = t;
    }
    return (int)(times[4] * 1e6);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show)
{
    (void)previous;
    (void)show;
    if (lstrcmpiA(arguments, "window") == 0)
        return RunWindow(instance);
    if (lstrcmpiA(arguments, "idle") == 0)
        return Idle();
    if (lstrcmpiA(arguments, "blit") == 0)
        return Blit();
    return Sleeping();
}
