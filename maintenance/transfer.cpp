// The record transfer behind Copy, Append and Compress: every album of the source, in
// "Artist_Year" order (record order when the source's index file is lost), added to the
// target, with a progress line every ten albums and Esc to stop.
#include "catalogue/album.h"
#include "maintenance/dbm.h"
#include "maintenance/dbmint.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int EXIT_COPYFUNCTION = 16;

// The transfer's window: rows 11-13, columns 21-58.
void openwindow(const std::string& title) {
    dbmopenwindow(11, 21, 13, 58);
    dbmshowtitle(title);
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// An empty album database with its indexes; null with isamerror set, and nothing left on
// disk, when it cannot be made whole.
IsamDb* createtarget(const char* name) {
    IsamDb* db = isamcreate(name, 512, catfieldnames);
    if (!db || catbuildindexes(db) == 1) return db;
    int error = isamerror;
    isamclose(db);
    isamerase(name);
    isamerror = error;
    return nullptr;
}

// A decimal field as a number: leading blanks, then digits; no digits count as 0.
long fieldnumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// One album of the source as loading it into the current record would give it, each field
// cut to the room of its buffer there and fields the source lacks empty, but left in place
// in the bytes read: no copy into the current record and back out again, and the engine
// takes the fields in one piece.
struct SourceAlbum {
    std::string_view fields[catfieldcount];
    char bytes[catmaxrecord + 1];
    char minutes[sizeof AlbumRecord::totalminutes];
    char seconds[sizeof AlbumRecord::totalseconds];

    size_t rooms[catfieldcount]; // each field's room in the current album, its zero aside

    SourceAlbum() {
        for (int i = 0; i < catfieldcount; ++i)
            rooms[i] = static_cast<size_t>(catsizes[static_cast<size_t>(i)] - 1);
    }

    // isamreadviews' result; the fields are cut to their rooms as they are found.
    int load(IsamDb* db, IsamIndex* index) {
        return isamreadviews(db, index, fields, catfieldcount, rooms, bytes, sizeof bytes);
    }

    // Compress stores every total time with its seconds below 60: 12:75 becomes 13:15.
    void normalisetotal() {
        const long s = fieldnumber(fields[FLD_TOTALSECONDS]);
        const long m = fieldnumber(fields[FLD_TOTALMINUTES]) + s / 60;
        char mt[16], st[16];
        const std::to_chars_result mr = std::to_chars(mt, mt + sizeof mt, m);
        char* se = st;
        if (s % 60 < 10) *se++ = '0';
        const std::to_chars_result sr = std::to_chars(se, st + sizeof st, s % 60);
        const std::string_view mv(mt, static_cast<size_t>(mr.ptr - mt));
        const std::string_view sv(st, static_cast<size_t>(sr.ptr - st));
        // A total too large for its field is left as it was rather than cut short.
        if (mv.size() >= sizeof minutes || sv.size() >= sizeof seconds) return;
        // Most totals are already so: their fields stay where they were read.
        if (mv != fields[FLD_TOTALMINUTES]) fields[FLD_TOTALMINUTES] = copied(minutes, mv);
        if (sv != fields[FLD_TOTALSECONDS]) fields[FLD_TOTALSECONDS] = copied(seconds, sv);
    }

    static std::string_view copied(char* to, std::string_view text) {
        std::memcpy(to, text.data(), text.size());
        to[text.size()] = '\0';
        return {to, text.size()};
    }
};

// Source and target of one transfer, and how to give up.
struct Transfer {
    IsamDb* source = nullptr;
    IsamDb* target = nullptr;
    const char* targetname = nullptr;
    int mode = 0;

    // Both closed; a copy's or compress's target is deleted, an append's stays.
    void drop() {
        isamclose(source);
        isamclose(target);
        if (mode != DBM_APPEND) isamerase(targetname);
    }
    // An engine error: reported (before anything else changes isamerror), then dropped.
    bool fail(bool windowopen) {
        appisamerror();
        drop();
        if (windowopen) twclose();
        return false;
    }
};

} // namespace

bool dbmtransfer(const char* source, const char* target, int mode) {
    Transfer t;
    t.targetname = target;
    t.mode = mode;
    t.source = dbmopendb(source);
    if (!t.source) {
        appdberror(1);
        return false;
    }

    const std::string targetbase = appbasename(target);
    switch (mode) {
    case DBM_APPEND:
        if (dbmdataexists(target)) {
            t.target = dbmopendb(target);
            if (!t.target) {
                appdberror(1);
                isamclose(t.source);
                return false;
            }
            break;
        }
        [[fallthrough]];
    case DBM_COPY:
        if (mode == DBM_COPY && dbmdataexists(target)) isamerase(target);
        openwindow("Creating " + quoted(targetbase));
        t.target = createtarget(target);
        if (!t.target) {
            std::string text = "Unable to Create " + quoted(targetbase) + ": " + appisamerrortext();
            appmessage(text.c_str());
            twclose();
            isamclose(t.source);
            return false;
        }
        twclose();
        break;
    case DBM_COMPRESS:
        t.target = createtarget(target);
        if (!t.target) {
            appdberror(6);
            isamclose(t.source);
            return false;
        }
        break;
    default:
        twcls(0x07);
        if (::write(2, "\nCopy Function Error", 20) < 0) {
            // Nothing more can be said: the exit code tells it.
        }
        appfatal(EXIT_COPYFUNCTION);
    }

    // Without its index file the source is still read whole, in record order.
    IsamIndex* from = isamindex(t.source, "Artist_Year");
    if (!from) from = isamindex(t.source, "Physical Index");
    IsamIndex* to = from ? isamindex(t.target, "Artist_Year") : nullptr;
    if (!from || !to) return t.fail(false);
    // A new copy or a compress takes its albums' keys all at once at the end: sorted and
    // appended to its index file, they cost a fraction of inserting each on its own.
    if (mode != DBM_APPEND && isamloadstart(t.target) != ISAM_OK) return t.fail(false);

    twcursoroff();
    int state = isamfirst(t.source, from);
    if (state == -1) return t.fail(false);
    if (state == -3) {
        t.drop();
        appmessage("Data Base is Empty!");
        return false;
    }

    const std::string sourcebase = appbasename(source);
    switch (mode) {
    case DBM_COPY:
        openwindow("Copying " + quoted(sourcebase) + " to " + quoted(targetbase));
        break;
    case DBM_APPEND:
        openwindow("Appending " + quoted(sourcebase) + " to " + quoted(targetbase));
        break;
    default:
        openwindow("Compressing " + quoted(sourcebase));
        break;
    }

    SourceAlbum album;
    long count = 0;
    for (;;) {
        if (int key = dbmtypedkey()) {
            dbmdiscardkeys();
            if (key == KC_ESC) {
                t.drop();
                appmessage("ESC Pressed... Aborted!");
                twclose();
                return false;
            }
        }
        if (album.load(t.source, from) != ISAM_OK) {
            // An album that cannot be read is left behind by a copy or an append; a
            // compress, which replaces the database, must not lose it.
            if (mode == DBM_COMPRESS) return t.fail(true);
            state = isamnext(t.source, from);
            if (state == -1) return t.fail(true);
        } else {
            if (mode == DBM_COMPRESS) album.normalisetotal();
            if (++count % 10 == 0) {
                char line[40];
                std::snprintf(line, sizeof line, "Processing Record: %ld", count);
                twcleareol();
                dbmshowtitle(line);
                // Every thousandth line goes out at once: a copy quicker than a few pictures
                // still shows its count move on.
                if (count % 1000 == 0) dbmshownow();
            }
            // The next album is found first: its bytes come in while this one is added.
            state = isamnext(t.source, from);
            if (state == -1) return t.fail(true);
            if (isamaddviews(t.target, to, album.fields, catfieldcount) == -1) return t.fail(true);
        }
        if (state == -3) break;
    }
    isamclose(t.source);
    t.source = nullptr;
    // The kept keys and the target's last blocks reach its index file only now: a failure
    // here is a failed copy.
    if (isamclose(t.target) == -1) {
        t.target = nullptr;
        return t.fail(true);
    }
    twclose();
    return true;
}
