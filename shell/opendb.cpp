// Start-up's last steps: the album field tables, the database name completed, and the
// database opened, or created with its indexes behind a "Building" window.
#include "shell/opendb.h"

#include "platform/console.h"
#include "platform/fileio.h"
#include "platform/pcnames.h"
#include "platform/terminal_console.h"
#include "platform/visibletext.h"
#include "shell/app.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unistd.h>

AppSchema appschema;
bool (*appfinishpending)(const char* name, std::string* message) = nullptr;

namespace {

constexpr size_t namemax = sizeof ConfigBlock::defaultDatabase - 1; // 79

struct NameParts {
    std::string drive, dir, base;
};

// Splits an upper-cased name the way a PC does: "X:", the directory up to its last
// backslash, the base name up to the extension's dot.
NameParts split(std::string name) {
    NameParts p;
    if (name.size() >= 2 && name[1] == ':') {
        p.drive = name.substr(0, 2);
        name.erase(0, 2);
    }
    size_t slash = name.rfind('\\');
    if (slash != std::string::npos) {
        p.dir = name.substr(0, slash + 1);
        name.erase(0, slash + 1);
    }
    p.base = name.substr(0, name.find('.'));
    return p;
}

void writeerr(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(2, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

void buildtables() {
    std::string message;
    if (!appschema.buildtables || appschema.buildtables(&message)) return;
    twcls(0x07);
    // The user's screen comes back first so that the message stays readable on it.
    platform::terminalrestore();
    writeerr(platform::visibletext(message));
    appfatal(EXIT_FIELDTABLE);
}

bool dataexists(const std::string& name) {
    std::string full, path;
    return platform::pcfullname(name + ".TRX", full) && platform::pcmappath(full, path) &&
           platform::fileexists(path.c_str());
}

void createdb(const std::string& name) {
    twcursoroff();
    twcls(appconfig.windowTextAttr);
    std::string base = appbasename(name);
    std::string message = "Building " + base + ".TRX and " + base + ".IDX";
    int len = static_cast<int>(message.size());
    long attrs = (static_cast<long>(appconfig.windowTextAttr) << 16) | appconfig.windowBorderAttr;
    if (!twopen(10, (80 - len) / 2 - 3, 14, (len + 80) / 2 + 2, 0, attrs)) appfatal(EXIT_WINDOWING);
    twcenter(1, appconfig.windowTextAttr, message.c_str());
    // No key is read while the files are built: the window goes out now.
    platform::console().flush();
    curdb = isamcreate(name.c_str(), 512, appschema.fieldnames);
    if (!curdb) appfatal(EXIT_DATABASE);
    if (appschema.defineindexes) appschema.defineindexes(curdb);
    twclose();
}

} // namespace

bool appdbname(const char* given, const std::string& curdir, std::string& full) {
    std::string name(given);
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c == '/') c = '\\'; // a Linux user's slashes mean the same
    }
    NameParts p = split(name);
    if (p.drive.empty() && p.dir.empty()) {
        NameParts cur = split(curdir.empty() || curdir.back() == '\\' ? curdir : curdir + "\\");
        p.drive = cur.drive;
        p.dir = cur.dir;
    }
    full = p.drive + p.dir + p.base;
    return full.size() <= namemax;
}

std::string appbasename(const std::string& name) {
    size_t cut = name.find_last_of("\\:");
    std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    return base.substr(0, base.find('.'));
}

void appopendb() {
    buildtables();

    std::string curdir, full;
    platform::pccurrentdir(curdir);
    if (!appdbname(appconfig.defaultDatabase, curdir, full)) {
        // Cutting the name could open some other database: refuse it instead.
        isamerror = ISAME_BADNAME;
        appfatal(EXIT_DATABASE);
    }
    std::memset(appconfig.defaultDatabase, 0, sizeof appconfig.defaultDatabase);
    std::memcpy(appconfig.defaultDatabase, full.data(), full.size());

    std::string pending;
    if (appfinishpending && !appfinishpending(full.c_str(), &pending)) {
        twcls(0x07);
        platform::terminalrestore();
        writeerr("\a" + platform::visibletext(pending) + "\n");
        appfatal(EXIT_DATABASE);
    }
    if (dataexists(full)) {
        curdb = isamopen(full.c_str());
        if (!curdb) appfatal(EXIT_DATABASE);
        return;
    }
    createdb(full);
}
