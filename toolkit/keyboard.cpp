#include "toolkit/keyboard.h"

#include "platform/console.h"
#include "toolkit/screen.h"

#include <new>

static_assert(KC_FOREIGN_CHAR == platform::keyForeignChar);

TwFunc twidlehook = nullptr;
int twmousemode = 0;
int twkeysource = KEYSOURCE_KEYBOARD;
int twinmenu = 0;

namespace {

// How long one wait for input lasts while the idle hook or the mouse must keep running.
constexpr int pollMs = 50;

struct PushedKey {
    PushedKey* prev;
    PushedKey* next;
    int key;
};
PushedKey* queueHead = nullptr;
PushedKey* queueTail = nullptr;

// A key a reader of its own took from the keyboard and handed back: still a typed key,
// so hot keys apply to it, unlike pushed keys.
int typedahead = 0;

HotKeyEntry* hotkeys = nullptr;
TwMenuKeyHooks menuHooks;

bool poppushed(int* key) {
    PushedKey* node = queueHead;
    if (!node) return false;
    queueHead = node->next;
    if (queueHead)
        queueHead->prev = nullptr;
    else
        queueTail = nullptr;
    *key = node->key;
    delete node;
    return true;
}

HotKeyEntry* findhotkey(int key) {
    for (HotKeyEntry* e = hotkeys; e; e = e->next)
        if (e->key == (key & 0xFFFF)) return e;
    return nullptr;
}

// A blocking keyboard read. The console answers 0 for mouse input; that is not a key.
int readtyped() {
    for (;;) {
        platform::Console& con = platform::console();
        if (twidlehook && !con.keywaiting()) {
            twidlehook();
            if (int k = con.readkey(pollMs)) return k & 0xFFFF;
            continue;
        }
        if (int k = con.readkey(-1)) return k & 0xFFFF;
    }
}

// The mouse standing in for keys: a left click is Enter, a right click Esc, and moving
// the pointer out of the box around the centre of the screen a cursor key. Returns the
// key; *pushed tells that a pushed key arrived instead.
int mousekey(bool* pushed) {
    platform::Console& con = platform::console();
    for (;;) {
        int key = 0;
        if (poppushed(&key)) {
            *pushed = true;
            return key;
        }
        if (twidlehook) twidlehook();
        if ((key = con.readkey(pollMs)) != 0) {
            twkeysource = KEYSOURCE_KEYBOARD;
            return key & 0xFFFF;
        }
        int status = 0, count = 0, row = 0, col = 0;
        twmouserelease(0, &status, &count, &row, &col);
        if (count > 0) return KC_ENTER;
        count = 0;
        twmouserelease(1, &status, &count, &row, &col);
        if (count > 0) return KC_ESC;
        int buttons = 0;
        twmousepos(&buttons, &row, &col);
        if (row < 11) return KC_UP;
        if (row > 13) return KC_DOWN;
        if (col < 37) return KC_LEFT;
        if (col > 43) return KC_RIGHT;
    }
}

} // namespace

int twpushkey(int key) {
    auto* node = new (std::nothrow) PushedKey{queueTail, nullptr, key & 0xFFFF};
    if (!node) return 1;
    if (queueTail)
        queueTail->next = node;
    else
        queueHead = node;
    queueTail = node;
    return 0;
}

int twpushkeys(const char* s) {
    for (; s && *s; ++s) {
        auto c = static_cast<unsigned char>(*s);
        int scan = c < 128 ? twasciiscan[c] : 0;
        if (twpushkey(scan * 256 + c)) return 1;
    }
    return 0;
}

int twtypekey(int key) {
    if (typedahead) return 1;
    typedahead = key & 0xFFFF;
    return 0;
}

void twflushkeys() {
    int key = 0;
    while (poppushed(&key)) {
    }
}

int twhotkey(int key, TwFunc function, int passkey) {
    HotKeyEntry* e = findhotkey(key);
    if (function) {
        if (e) {
            e->function = function;
            return 0;
        }
        e = new (std::nothrow) HotKeyEntry{static_cast<uint16_t>(key), function,
                                           static_cast<uint16_t>(passkey), hotkeys};
        if (!e) return 1;
        hotkeys = e;
        return 0;
    }
    if (!e) return 2;
    HotKeyEntry** link = &hotkeys;
    while (*link != e)
        link = &(*link)->next;
    *link = e->next;
    delete e;
    return 0;
}

HotKeyEntry* twhotkeylist(HotKeyEntry* list) {
    HotKeyEntry* previous = hotkeys;
    hotkeys = list;
    return previous;
}

void twhotkeyclear() {
    while (HotKeyEntry* e = hotkeys) {
        hotkeys = e->next;
        delete e;
    }
}

void twsetmenukeyhooks(const TwMenuKeyHooks* hooks) {
    menuHooks = hooks ? *hooks : TwMenuKeyHooks{};
}

void twcallpreserving(TwFunc fn) {
    int start = 0, end = 0, row = 0, col = 0;
    twgetcursorshape(&start, &end);
    twgetpos(&row, &col);
    void* menu = menuHooks.currentmenu ? menuHooks.currentmenu() : nullptr;
    // The function reads its own keys outside any menu, even when called from one.
    int inmenu = twinmenu;
    twinmenu = 0;
    fn();
    twinmenu = inmenu;
    if (menuHooks.setcurrentmenu) menuHooks.setcurrentmenu(menu);
    twsetpos(row, col);
    twsetcursorshape(start, end);
}

int twgetkey() {
    int key = 0;
    if (poppushed(&key)) {
        twkeysource = KEYSOURCE_PUSHED;
        return key; // pushed keys never trigger hot keys
    }
    platform::Console& con = platform::console();
    if ((twmousemode & 1) && !typedahead && !con.keywaiting()) {
        twmouseto(12, 40);
        twmouseclear();
    }
    for (;;) {
        bool pushed = false;
        if (typedahead) {
            key = typedahead;
            typedahead = 0;
            twkeysource = KEYSOURCE_KEYBOARD;
        } else if ((twmousemode & 1) && !con.keywaiting()) {
            twkeysource = KEYSOURCE_MOUSE;
            key = mousekey(&pushed);
        } else if (poppushed(&key)) {
            pushed = true;
        } else {
            key = readtyped();
            twkeysource = KEYSOURCE_KEYBOARD;
        }
        if (pushed) {
            twkeysource = KEYSOURCE_PUSHED;
            return key;
        }

        if (HotKeyEntry* e = findhotkey(key)) {
            // The function may remove its own entry: take what is needed first.
            int passkey = e->passkey;
            twcallpreserving(e->function);
            if (twinmenu && (twmousemode & 2)) return 0;
            if (passkey == 0) continue;
            return passkey;
        }
        if (key != 0 && menuHooks.findhotkey) {
            if (TwFunc select = menuHooks.findhotkey(key)) {
                twcallpreserving(select);
                if (twinmenu && (twmousemode & 2)) return 0;
                continue;
            }
        }
        return key;
    }
}

int twwaitkey() {
    platform::Console& con = platform::console();
    while (con.keywaiting())
        con.readkey(0);
    int key = 0;
    do {
        key = twgetkey();
    } while (twkeysource == KEYSOURCE_MOUSE && key != KC_ENTER && key != KC_ESC);
    return key & 0xFF;
}

int twkeyready() {
    if (twidlehook) twidlehook();
    platform::Console& con = platform::console();
    if (queueHead || typedahead || con.keywaiting()) return 1;
    return twmousemode != 0 && con.mouse().buttons != 0 ? 1 : 0;
}
