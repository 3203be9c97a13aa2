#pragma once
// The setup program's calling convention for the functions of a plug-in library, declared
// from its manual: every function takes its arguments from the setup program's string stack
// and leaves its answer there. Each string holds at most string_size characters, end included.
#include <windows.h>

#include <string>

struct SetupStackEntry {
    SetupStackEntry *next;
    wchar_t text[1];  // string_size characters in all
};

// What the setup program passes as the last argument; nothing here reads it.
struct SetupExtraParameters;

#define SETUP_PLUGIN_FUNCTION(name)                                                                \
    extern "C" __declspec(dllexport) void __cdecl name(                                            \
        HWND parent, int string_size, wchar_t *variables, SetupStackEntry **stack_top,             \
        SetupExtraParameters *extra)

// The setup program's stack as one function call sees it.
class CSetupStack {
public:
    CSetupStack(SetupStackEntry **top, int string_size) : m_top(top), m_nStringSize(string_size) {}
    // The top string, taken off; empty when the stack is empty.
    std::wstring Pop();
    void Push(const std::wstring &text);

private:
    SetupStackEntry **m_top;
    int m_nStringSize;
};
