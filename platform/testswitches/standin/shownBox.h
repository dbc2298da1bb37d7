// What a message box on the screen shows, read from its window: the owner,
// caption and text, and the type bits its look gives away (the set of
// buttons, the help button, the icon and, read as the box closes, the
// default button). The
// recorders of the test programs and of the CAD host stand-in read their
// boxes through it. Header-only, plain Win32.
#pragma once

#include <windows.h>

#include <string>

namespace shownbox {

struct shownBoxS {
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring text;
    // MB_ button set | MB_HELP | MB_ICON... | MB_DEFBUTTONn.
    UINT type = 0;
};

inline std::wstring windowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring s(size_t(n) + 1, L'\0');
    GetWindowTextW(hwnd, s.data(), n + 1);
    s.resize(size_t(n));
    return s;
}

// A dialog box of the system's dialog class.
inline bool isDialogBox(HWND hwnd) {
    wchar_t cls[32] = {0};
    GetClassNameW(hwnd, cls, 32);
    return lstrcmpW(cls, L"#32770") == 0;
}

namespace detail {

struct scanS {
    std::wstring text;
    HICON icon = nullptr;
};

// The text is the first static control with text; the icon is the static
// control of icon style.
inline BOOL CALLBACK scanChild(HWND child, LPARAM param) {
    auto* scan = reinterpret_cast<scanS*>(param);
    wchar_t cls[32] = {0};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Static") != 0) return TRUE;
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        if (!scan->icon) scan->icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        return TRUE;
    }
    std::wstring t = windowText(child);
    if (!t.empty() && scan->text.empty()) scan->text = t;
    return TRUE;
}

// A button of the box that the user can see and press.
inline bool hasButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The button sets of the box types, in the order of their buttons.
struct buttonSetS {
    UINT type;
    int buttons[3];
};

inline const buttonSetS* buttonSetOf(UINT type) {
    static const buttonSetS sets[] = {
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO, 0}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL, 0}},
        {MB_OKCANCEL, {IDOK, IDCANCEL, 0}},
        {MB_OK, {IDOK, 0, 0}},
    };
    for (const auto& set : sets)
        if (set.type == (type & MB_TYPEMASK)) return &set;
    return nullptr;
}

}  // namespace detail

inline shownBoxS readShownBox(HWND box) {
    shownBoxS out;
    out.owner = GetWindow(box, GW_OWNER);
    out.caption = windowText(box);
    detail::scanS scan;
    EnumChildWindows(box, &detail::scanChild, reinterpret_cast<LPARAM>(&scan));
    out.text = scan.text;

    const int all[] = {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE};
    int present = 0;
    for (int id : all) present += detail::hasButton(box, id) ? 1 : 0;
    for (UINT type = MB_OK; type <= MB_CANCELTRYCONTINUE; ++type) {
        const detail::buttonSetS* set = detail::buttonSetOf(type);
        int listed = 0, shown = 0;
        for (int id : set->buttons)
            if (id) {
                ++listed;
                if (detail::hasButton(box, id)) ++shown;
            }
        if (shown == listed && present == listed) {
            out.type = type;
            break;
        }
    }
    if (detail::hasButton(box, IDHELP)) out.type |= MB_HELP;

    struct iconS {
        UINT type;
        LPCWSTR id;
    };
    // The system's icons IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION and
    // IDI_ASTERISK, by number (their names are narrow or wide by build).
    static const iconS icons[] = {{MB_ICONHAND, MAKEINTRESOURCEW(32513)},
                                  {MB_ICONQUESTION, MAKEINTRESOURCEW(32514)},
                                  {MB_ICONEXCLAMATION, MAKEINTRESOURCEW(32515)},
                                  {MB_ICONASTERISK, MAKEINTRESOURCEW(32516)}};
    if (scan.icon)
        for (const auto& icon : icons)
            if (LoadIconW(nullptr, icon.id) == scan.icon) out.type |= icon.type;
    return out;
}

// The default button's bits (MB_DEFBUTTONn). A box settles its
// default button only after it is activated: this reads it from the box
// as it closes, before its buttons go.
inline void readDefaultButton(HWND box, shownBoxS& shown) {
    const detail::buttonSetS* set = detail::buttonSetOf(shown.type);
    if (!set) return;
    int found = -1;
    for (int i = 0; i < 3 && found < 0; ++i) {
        HWND button = set->buttons[i] ? GetDlgItem(box, set->buttons[i]) : nullptr;
        if (button && (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) found = i;
    }
    if (found < 0) {
        LRESULT named = SendMessageW(box, DM_GETDEFID, 0, 0);
        for (int i = 0; i < 3 && found < 0; ++i)
            if (HIWORD(named) == DC_HASDEFID && set->buttons[i] && LOWORD(named) == set->buttons[i]) found = i;
    }
    if (found < 0) found = 0;
    shown.type = (shown.type & ~UINT(MB_DEFMASK)) | (UINT(found) << 8);  // MB_DEFBUTTON1..3
}

}  // namespace shownbox
