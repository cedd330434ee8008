// Keyboard, mouse and timing: one stream of 16-bit key codes (scan code high, character
// low) from the pushed-key queue, the keyboard and the mouse, with hot keys that run
// functions from wherever a key is read; the timer tick, delays, the bell and the time of
// day; the mouse driver's operations over the console's mouse.
#pragma once

#include <array>
#include <cstdint>

using TwFunc = void (*)();

// Key codes the toolkit and the programs compare against.
enum : int {
    KC_ESC = 0x011B,
    KC_ENTER = 0x1C0D,
    KC_CTRL_ENTER = 0x1C0A,
    KC_TAB = 0x0F09,
    KC_SHIFT_TAB = 0x0F00,
    KC_BACKSPACE = 0x0E08,
    KC_CTRL_BACKSPACE = 0x0E7F,
    KC_UP = 0x4800,
    KC_DOWN = 0x5000,
    KC_LEFT = 0x4B00,
    KC_RIGHT = 0x4D00,
    KC_HOME = 0x4700,
    KC_END = 0x4F00,
    KC_PGUP = 0x4900,
    KC_PGDN = 0x5100,
    KC_INS = 0x5200,
    KC_DEL = 0x5300,
    KC_CTRL_LEFT = 0x7300,
    KC_CTRL_RIGHT = 0x7400,
    KC_CTRL_END = 0x7500,
    KC_CTRL_HOME = 0x7700,
    KC_CTRL_R = 0x1312,
    KC_CTRL_T = 0x1414,
    KC_CTRL_U = 0x1615,
    KC_CTRL_Y = 0x1519,
    KC_F1 = 0x3B00,
    KC_F10 = 0x4400,
    KC_SHIFT_F1 = 0x5400,
    KC_ALT_J = 0x2400,
    KC_ALT_Q = 0x1000,
    KC_ALT_X = 0x2D00,
    KC_PAD_PLUS = 0x4E2B,
    KC_PAD_MINUS = 0x4A2D,
    KC_SPACE = 0x3920,
    KC_PERIOD = 0x342E,
    KC_PAD_PERIOD = 0x532E,
};

// A typed character the PC's code page has no place for (the euro sign, an emoji, CJK):
// no PC key gives it, and forms refuse it with the bell.
enum : int { KC_FOREIGN_CHAR = 0xFF00 };

// The scan code of the US keyboard key that carries each character 0..127.
extern const std::array<unsigned char, 128> twasciiscan;

// --- Key state ----------------------------------------------------------------------

// Called while the toolkit waits for a key; NULL for none.
extern TwFunc twidlehook;
// Mouse level 0..3; 0 also whenever no mouse answered. Bit 0: the mouse stands in for
// the cursor keys, Enter and Esc in twgetkey. Bit 1: pointer and clicks in menus and
// pick lists.
extern int twmousemode;
// Where the last key from twgetkey came from.
enum { KEYSOURCE_KEYBOARD = 0, KEYSOURCE_PUSHED = 1, KEYSOURCE_MOUSE = 2 };
extern int twkeysource;
// Set by the menu and pick-list readers while they wait for a key.
extern int twinmenu;

// --- Reading keys -------------------------------------------------------------------

// The next key: pushed keys first, then the keyboard (or the mouse in mouse mode), with
// hot keys and menu hot keys handled on the way. 0 when a hot key ran inside a menu
// with mouse pointer support.
int twgetkey();
// Discards keys already typed, waits for a key (mouse movement does not end the wait, a
// click does) and returns its character byte.
int twwaitkey();
// Calls the idle hook once; 1 when a pushed or typed key waits, or (with a mouse level)
// a mouse button is down.
int twkeyready();

// --- Pushed keys --------------------------------------------------------------------

int twpushkey(int key);        // 0 ok, 1 no memory (queue unchanged)
int twpushkeys(const char* s); // each character with its scan code; 1 at the first failure
void twflushkeys();
// Hands back a key a reader of its own took from the keyboard (the menus' mouse loop), so
// that the next twgetkey treats it as typed and its hot keys run. 0 ok, 1 when one waits.
int twtypekey(int key);

// --- Hot keys -----------------------------------------------------------------------

struct HotKeyEntry {
    uint16_t key;
    TwFunc function;
    uint16_t passkey; // 0: read another key after the function; else returned in its place
    HotKeyEntry* next;
};

// Defines (or re-points) a hot key; function NULL removes it. 0 ok, 1 no memory, 2
// removing a key that is not defined. A redefinition keeps the first pass key.
int twhotkey(int key, TwFunc function, int passkey);
// Installs a whole list (NULL = none) and returns the one that was active.
HotKeyEntry* twhotkeylist(HotKeyEntry* list);
// Frees every entry of the active list, leaving it empty.
void twhotkeyclear();

// Calls fn keeping the cursor shape, the cursor position and the menu being run, so fn
// may open windows, run menus and read keys of its own.
void twcallpreserving(TwFunc fn);

// The menu engine's part in reading keys: menu hot keys, and the menu being run kept
// across hot-key calls. Any hook may be NULL.
struct TwMenuKeyHooks {
    // The select function of a selectable item of the defined tree whose hot key is key;
    // NULL when there is none or no tree is defined.
    TwFunc (*findhotkey)(int key) = nullptr;
    void* (*currentmenu)() = nullptr;
    void (*setcurrentmenu)(void* menu) = nullptr;
};
void twsetmenukeyhooks(const TwMenuKeyHooks* hooks);

// --- Timing and sound ---------------------------------------------------------------

uint32_t twticks(); // about 18.2 per second
void twdelay(int ticks);
void twdelayms(int ms);
// A tone for ticks ticks; the terminal has only its bell, so the pitch is not heard.
void twsound(int divisor, int ticks);
// One character to the program's standard output as a PC shows it: 7 rings the bell,
// others go on the screen at the cursor.
void twdosputc(int ch);
// The time of day in a static buffer overwritten by every call:
// 0 "13:07:05.42", 1 "13:07:05", 2 "1:07 PM", 3 "1:07p", 4 "1:07", 5+ "13:07".
const char* twtimestr(int format);

// --- Mouse --------------------------------------------------------------------------

// Nonzero when a mouse answered; twmousemode is then 1.
int twmouseinit();
void twmouselevel(int level);
void twmouseshow();
void twmousehide();
void twmouseto(int row, int col);
void twmousepos(int* buttons, int* row, int* col);
void twmouseclear();
void twmouserelease(int button, int* status, int* count, int* row, int* col);
void twmousecols(int min, int max);
void twmouserows(int min, int max);
void twmousecursor(int type, int screenmask, int cursormask);
