/*
 * Keeps help state in the global twhelp: the file, hotkey, mapped attributes, window shape and a
 * stack of categories. Help counts as attached exactly while file is not null. twhelpinit attaches
 * or detaches help and installs or clears the push and pop hooks. Every other function here fails
 * with TW_NOHELP until help is attached. Each function also leaves its result in twerror.
 */
#include "toolkit/help.h"

#include "toolkit/screen.h"
#include "toolkit/windows.h"

HelpRecord twhelp;

namespace {

int result(int code) {
    twerror = code;
    return code;
}

// These wrappers give the hook pointers the push and pop calls.
int pushhook(int category) {
    return twhelppush(category);
}
int pophook() {
    return twhelppop();
}

} // namespace

bool twhelpon() {
    return twhelp.file != nullptr;
}

// A null file detaches help, removing the hotkey and the hooks. Otherwise the file name is
// uppercased in place for ASCII letters and stored without copying. attrs packs the window
// attribute in its low 16 bits and the text attribute in its high 16 bits. If the hotkey cannot be
// registered, help is left detached.
int twhelpinit(char* file, int hotkey, long attrs, int refattr, int barattr, TwFunc open) {
    if (!file) {
        if (!twhelpon()) return result(TW_NOHELP);
        twhotkey(twhelp.hotkey, nullptr, 0);
        twhelp.file = nullptr;
        twhelppushhook = nullptr;
        twhelppophook = nullptr;
        return result(TW_OK);
    }
    if (twhelpon()) twhotkey(twhelp.hotkey, nullptr, 0); // attaching again moves the key
    if (twhotkey(hotkey, twhelpshow, 0) != 0) {
        twhelp.file = nullptr;
        twhelppushhook = nullptr;
        twhelppophook = nullptr;
        return result(TW_NOMEMORY);
    }
    for (char* c = file; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    twhelp.file = file;
    twhelp.hotkey = hotkey & 0xFFFF;
    twhelp.winattr = twmapattr(static_cast<int>(attrs & 0xFFFF));
    twhelp.textattr = twmapattr(static_cast<int>((attrs >> 16) & 0xFFFF));
    twhelp.refattr = twmapattr(refattr);
    twhelp.barattr = twmapattr(barattr);
    twhelp.open = open;
    twhelppushhook = pushhook;
    twhelppophook = pophook;
    return result(TW_OK);
}

int twhelpwindow(int top, int left, int bottom, int right, int boxtype, int titled) {
    if (!twhelpon()) return result(TW_NOHELP);
    twhelp.top = top;
    twhelp.left = left;
    twhelp.bottom = bottom;
    twhelp.right = right;
    twhelp.boxtype = boxtype;
    twhelp.titled = titled;
    return result(TW_OK);
}

int twhelpcat(int category) {
    if (!twhelpon()) return result(TW_NOHELP);
    twhelpcurrent = category;
    if (twactivewin) twactivewin->helpcat = category;
    return result(TW_OK);
}

// The stack is empty at a stacktop of -1. A push is refused once the next index would reach
// helpStackMax.
int twhelppush(int category) {
    if (!twhelpon()) return result(TW_NOHELP);
    if (twhelp.stacktop + 1 >= helpStackMax) return result(TW_HELPOVERFLOW);
    twhelp.stack[++twhelp.stacktop] = category;
    return result(TW_OK);
}

int twhelppop() {
    if (!twhelpon()) return result(TW_NOHELP);
    if (twhelp.stacktop < 0) return result(TW_HELPUNDERFLOW);
    // Popping makes the popped category current, whereas twhelpdrop discards it and leaves the
    // current category unchanged.
    twhelpcurrent = twhelp.stack[twhelp.stacktop--];
    return result(TW_OK);
}

int twhelpdrop() {
    if (!twhelpon()) return result(TW_NOHELP);
    if (twhelp.stacktop < 0) return result(TW_HELPUNDERFLOW);
    --twhelp.stacktop;
    return result(TW_OK);
}

int twhelpclear() {
    if (!twhelpon()) return result(TW_NOHELP);
    // Empties the stack and resets the current category to 0.
    twhelp.stacktop = -1;
    twhelpcurrent = 0;
    return result(TW_OK);
}
