// The help window: what the help hot key runs.
#include "platform/fileio.h"
#include "platform/pcnames.h"
#include "toolkit/help.h"
#include "toolkit/helpfile.h"
#include "toolkit/menus.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int firstRefTag = 12345;
constexpr int refMenuType = 0x17;
constexpr int indicatorCol = 52;

// The page indicators, drawn with the help window's own bottom frame character.
struct Indicators {
    std::string both = "PgUp/PgDn", up, down, none;
    explicit Indicators(int boxtype) {
        char h =
            static_cast<char>(twboxchars[boxtype >= 0 && boxtype < 6 ? boxtype : 0][BOX_BOTTOM]);
        up = std::string(5, h) + "PgUp";
        down = std::string(5, h) + "PgDn";
        none = std::string(9, h);
    }
};

// A message in the help window, on a line of its own, then a key press.
void message(const std::string& text) {
    int row = 0, col = 0;
    twwhere(&row, &col);
    if (col != 0) twputc('\n');
    twputs(text.c_str());
    twputs("\nPress a key to continue.");
    twwaitkey();
}

// While the reference menu runs, PgUp, PgDn and Esc end it (through a pushed Esc) and
// leave their own key for the page loop to read.
void pageupkey() {
    twpushkey(KC_ESC);
    twpushkey(KC_PGUP);
    twhotkey(KC_PGUP, nullptr, 0);
}
void pagedownkey() {
    twpushkey(KC_ESC);
    twpushkey(KC_PGDN);
    twhotkey(KC_PGDN, nullptr, 0);
}
void escapekey() {
    twpushkey(KC_ESC);
    twpushkey(KC_ESC);
    twhotkey(KC_ESC, nullptr, 0);
}

struct Reference {
    std::string text;  // the name it leads to
    std::string shown; // what its menu item shows: the part on its own row
    int row, col;
};

// Writes one page and collects its cross-references (the first helpRefMax of them; any
// more are plain text).
std::vector<Reference> writepage(const HelpPage& page) {
    std::vector<Reference> refs;
    twclear(twhelp.winattr);
    twtextattr(twhelp.textattr);
    bool newline = false;
    for (const HelpTextLine& line : page.lines) {
        if (newline) twputc('\n');
        newline = line.ended;
        for (const HelpSegment& seg : helpsplitline(line.text)) {
            if (seg.reference && refs.size() < helpRefMax) {
                Reference r{seg.text, seg.text, 0, 0};
                twwhere(&r.row, &r.col);
                // A reference that wraps is offered by its first row only, so that its item
                // never reaches past the window's edge.
                const WindowRecord* w = twactivewin;
                int room = w->right - w->left + 1 - 2 * w->border - r.col;
                if (static_cast<int>(r.shown.size()) > room) r.shown.resize(std::max(room, 1));
                refs.push_back(r);
            }
            twputs(seg.text.c_str());
        }
    }
    return refs;
}

// Runs the page's references as a menu in the help window; the chosen reference's index,
// or -1 when the menu ended otherwise.
int choosereference(const std::vector<Reference>& refs, bool before, bool after) {
    if (before) twhotkey(KC_PGUP, pageupkey, 0);
    if (after) twhotkey(KC_PGDN, pagedownkey, 0);
    twhotkey(KC_ESC, escapekey, 0);
    int tag = -1;
    if (twmenubeginwin(nullptr) == 0) {
        for (size_t i = 0; i < refs.size(); ++i)
            twmenuitem(refs[i].row, refs[i].col, refs[i].shown.c_str(),
                       static_cast<unsigned char>(refs[i].text[0]),
                       firstRefTag + static_cast<int>(i), 0, nullptr, 0, 0);
        long itemattrs = (static_cast<long>(twhelp.refattr) << 16) | twhelp.refattr;
        if (twmenuend(firstRefTag, refMenuType, 0, 0, itemattrs, 0, twhelp.barattr) == 0)
            tag = twmenurun();
    }
    twhotkey(KC_PGUP, nullptr, 0);
    twhotkey(KC_PGDN, nullptr, 0);
    twhotkey(KC_ESC, nullptr, 0);
    int index = tag - firstRefTag;
    return index >= 0 && index < static_cast<int>(refs.size()) ? index : -1;
}

void showcategory(HelpReader& reader, uint32_t offset) {
    const Indicators ind(twhelp.boxtype);
    int64_t catstart = offset;
    int page = 0;
    for (;;) {
        HelpPage text = reader.readpage(catstart, page, &page);
        std::vector<Reference> refs = writepage(text);
        bool before = page > 0, after = text.more;
        const std::string& indicator = before && after ? ind.both
                                       : before        ? ind.up
                                       : after         ? ind.down
                                                       : ind.none;
        twbordertext(indicator.c_str(), 1, indicatorCol, twhelp.winattr);

        if (!refs.empty()) {
            int chosen = choosereference(refs, before, after);
            if (chosen >= 0) {
                uint32_t found = 0;
                if (reader.findname(refs[chosen].text, &found))
                    catstart = found;
                else
                    message("Help category not found:  " + refs[chosen].text);
                page = 0;
                continue;
            }
        }
        for (;;) {
            int key = twgetkey();
            if (key == KC_ESC) {
                twflushkeys();
                return;
            }
            if ((key == KC_PGUP && before) || (key == KC_PGDN && after)) {
                page += key == KC_PGUP ? -1 : 1;
                break;
            }
        }
    }
}

// The category help shows: the current one, else the nearest nonzero one down the stack.
int categorytoshow() {
    if (twhelpcurrent) return twhelpcurrent;
    for (int i = twhelp.stacktop; i >= 0; --i)
        if (twhelp.stack[i]) return twhelp.stack[i];
    return 0;
}

void showhelptext(int category) {
    if (category == 0) {
        twputs("No help category defined.\nPress a key to continue.");
        twwaitkey();
        return;
    }
    std::string path;
    int fd = platform::pcmappath(twhelp.file, path)
                 ? platform::fileopen(path.c_str(), platform::FileMode::ReadOnly)
                 : -1;
    if (fd < 0) {
        message(std::string("Help file not found:  ") + twhelp.file);
        return;
    }
    HelpReader reader(
        [fd](int64_t at, void* buf, size_t n) { return platform::fileread(fd, at, buf, n); });
    uint32_t offset = 0;
    if (reader.findcategory(category, &offset))
        showcategory(reader, offset);
    else
        message("Help category not found:  " + std::to_string(category));
    platform::fileclose(fd);
}

} // namespace

void twhelpshow() {
    if (!twhelpon()) return;
    int category = twhelpcurrent;
    uint8_t esc = twesc;
    twesc = 1;
    HotKeyEntry* programkeys = twhotkeylist(nullptr);
    bool hidpointer = (twmousemode & 2) != 0;
    if (hidpointer) twmousehide();
    int cursorstart = 0, cursorend = 0, cursorrow = 0, cursorcol = 0;
    twgetcursorshape(&cursorstart, &cursorend);
    twgetpos(&cursorrow, &cursorcol);

    auto restore = [&] {
        twsetcursorshape(cursorstart, cursorend);
        twsetpos(cursorrow, cursorcol);
        twesc = esc;
        twhotkeyclear();
        twhotkeylist(programkeys);
        twhelpcurrent = category;
    };
    long attrs = (static_cast<long>(twhelp.winattr) << 16) | twhelp.winattr;
    if (!twopen(twhelp.top, twhelp.left, twhelp.bottom, twhelp.right, twhelp.boxtype, attrs)) {
        restore();
        if (hidpointer) twmouseshow();
        return;
    }
    if (twhelp.titled) twtitle("[ Help ]", 2, twhelp.winattr);
    if (twhelp.open) twhelp.open();
    int mouselevel = twmousemode;
    twmouselevel(1);
    twcursoroff();
    twtextattr(twhelp.textattr);

    showhelptext(categorytoshow());

    twclose();
    twmousemode = mouselevel;
    if (mouselevel & 2) twmouseshow();
    restore();
}
