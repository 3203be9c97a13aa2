/* The reference programs the bench measures ours against, one executable in two modes:
 *   reference_program sleep    touches user32, gdi32 and COM once, then sleeps a second at
 *                              a time: what any windowless program that waits all day in
 *                              one-second steps costs at least;
 *   reference_program window   creates one window, paints it and runs a message loop until
 *                              it is closed: the least a program with a window costs to start.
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
    CoInitialize(NULL); /* COM, kept as a worker keeps it */
    for (;;)
        Sleep(1000);
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show)
{
    (void)previous;
    (void)show;
    if (lstrcmpiA(arguments, "window") == 0)
        return RunWindow(instance);
    return Sleeping();
}
