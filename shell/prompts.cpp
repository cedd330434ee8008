#include "shell/prompts.h"

#include "platform/console.h"
#include "shell/app.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cstring>
#include <string>

namespace {

constexpr long boxattrs = (static_cast<long>(appboxattr) << 16) | appboxattr;

// The message box starts on this row and grows downwards when its text is wrapped.
constexpr int messagetop = 11;

int length(const char* s) {
    return static_cast<int>(std::strlen(s));
}

// Keys typed before the box came up are not answers to it.
void discardtyped() {
    platform::Console& con = platform::console();
    while (con.keywaiting())
        con.readkey(0);
}

void openbox(int top, int left, int bottom, int right) {
    if (twopen(top, left, bottom, right, 0, boxattrs) == 0) appfatal(EXIT_WINDOWING);
    appshadow();
}

} // namespace

int appyesno(const char* question, int dflt) {
    uint8_t esc = twesc;
    twesc = 0;
    int len = length(question);
    int left = twcols / 2 - (len + 6) / 2;
    twcursoron();
    apphidemouse();
    openbox(11, left, 13, left + len + 5);
    twgoto(0, 0);
    twprintf(" %s \033A%c%c\b", question, appanswerattr, dflt);
    discardtyped();
    int answer = twaskchar("YN", dflt);
    if (answer == 0) answer = dflt;
    twesc = esc;
    twcursoroff();
    twclose();
    appshowmouse();
    return answer;
}

void appexitconfirm() {
    apphidemouse();
    // Alt-X, Alt-J and Shift-F1 must not stack another box on the question.
    HotKeyEntry* hotkeys = twhotkeylist(nullptr);
    if (appyesno("Exit Opaltune?", 'N') == 'Y') appexit();
    twhotkeylist(hotkeys);
    appshowmouse();
}

int apperror(const char* text) {
    apphidemouse();
    int width = length(text) + 3;
    int row = 0, col = 0;
    twgetpos(&row, &col);
    int top = row > 20 ? row - 4 : row + 2;
    int left = col + width < twcols ? col : twcols - 1 - width;
    if (left < 0) {
        appshowmouse();
        twerror = TW_TOOLONG;
        return TW_TOOLONG;
    }
    int start = 0, end = 0;
    twgetcursorshape(&start, &end);
    openbox(top, left, top + 2, left + width);
    twcursoroff();
    twtitle("[ Error ]", 2, appboxattr);
    twprintat(0, 0, appboxattr, " ");
    twprintat(0, 1, appboxattr, text);
    twdosputc(7);
    twwaitkey();
    twclose();
    twsetpos(row, col);
    twsetcursorshape(start, end);
    appshowmouse();
    twerror = TW_OK;
    return 0;
}

int appwrapline(const char* text, int width, const char** next) {
    int len = length(text);
    int take = len;
    if (len > width) {
        take = width;
        // Break after the last blank that fits, unless a single word fills the line.
        for (int i = width; i > 0; --i) {
            if (text[i] == ' ') {
                take = i;
                break;
            }
        }
    }
    const char* rest = text + take;
    while (*rest == ' ')
        ++rest;
    *next = rest;
    // A line does not end in the blanks of its break.
    while (take > 0 && take < len && text[take - 1] == ' ')
        --take;
    return take;
}

void appmessage(const char* text) {
    apphidemouse();
    // The box holds twcols - 4 characters a line; a longer text goes on further lines,
    // as many as fit on the screen below the first.
    int room = twcols - 4;
    int maxlines = twrows - 1 - messagetop - 1;
    int widest = 0, lines = 0;
    for (const char* p = text; lines < maxlines;) {
        const char* next = nullptr;
        int n = appwrapline(p, room, &next);
        if (n > widest) widest = n;
        ++lines;
        if (!*next) break;
        p = next;
    }
    if (lines == 0) lines = 1;
    int left = twcols / 2 - (widest + 4) / 2;
    openbox(messagetop, left, messagetop + lines + 1, left + widest + 3);
    twcursoroff();
    const char* p = text;
    for (int i = 0; i < lines; ++i) {
        const char* next = nullptr;
        int n = appwrapline(p, room, &next);
        std::string line(" ");
        line.append(p, static_cast<size_t>(n));
        twprintat(i, 0, appboxattr, line.c_str());
        p = next;
    }
    twsound(500, 5);
    twwaitkey();
    twclose();
    appshowmouse();
}
