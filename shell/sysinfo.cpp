/*
 * Shows the system information screen. appsysinfo turns the hot keys off, then either brings back
 * the window kept hidden from the last showing or opens it. It fills the window with
 * appsysinfowrite from a fresh appsysfacts and waits for a key. It then hides the window again
 * rather than closing it, so syswindow stays valid for the next call to unhide.
 */
#include "shell/sysinfo.h"

#include "platform/osinfo.h"
#include "shell/app.h"
#include "shell/title.h"
#include "toolkit/keyboard.h"
#include "toolkit/linechars.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

// Indexed by the twadapter code, 1 to 11; entry 0 is never printed. Every name is padded to the
// same width so that the co-processor text after it starts in the same column.
constexpr const char* adapternames[12] = {
    "",
    "Monochrome Display Adapter          ",
    "Enhanced Graphics Adapter in mono   ",
    "Multi-Color Graphics Adapter in mono",
    "Video Graphics Array adapter in mono",
    "Hercules Graphics Card              ",
    "Hercules Graphics Card Plus         ",
    "Hercules InColor Card               ",
    "Color Graphics Adapter              ",
    "Enhanced Graphics Adapter           ",
    "Multi-Color Graphics Adapter        ",
    "Video Graphics Array adapter        ",
};

// Stays 0 until openwindow succeeds, and showagain reads 0 as "open it".
int syswindow = 0; // opened the first time, then hidden and shown

// Only the mm/dd/yy shape is accepted: eight characters with slashes at positions 2 and 5. Any
// other text leaves the BIOS part of row 7 out.
bool isdate(const std::string& d) {
    return d.size() == 8 && d[2] == '/' && d[5] == '/';
}

// Every row of figures starts at column 4 of the window.
void line(int row) {
    twgoto(row, 4);
}

// The window covers rows 1 to 24. attrs carries the text attribute in its high 16 bits and the
// border attribute in its low 16.
void openwindow() {
    long attrs = (static_cast<long>(appconfig.windowTextAttr) << 16) | appconfig.windowBorderAttr;
    syswindow = twopen(1, 0, 24, 79, 0, attrs);
    if (syswindow == 0) appfatal(EXIT_WINDOWING);
    // Static, so the heading is built on the first open and reused when the window has to be
    // opened again.
    static const std::string heading = appsysheading();
    twcenter(0, appconfig.windowTitleAttr, heading.c_str());
    twhline(1, 3, 72, 0, appconfig.windowBorderAttr);
}

// Shows the window again; false when it has to be opened (first time, or it was closed).
bool showagain() {
    if (syswindow == 0) return false;
    int r = twunhide(syswindow);
    if (r == TW_OK) return true;
    // The window still exists but is not hidden, so making it active is enough. Any other result
    // makes the caller open a new window.
    if (r == TW_NOTHIDDEN || r == TW_NOHIDDEN) return twactivate(syswindow) == TW_OK;
    return false;
}

} // namespace

std::string appsysheading() {
    std::string heading = apptitleline();
    // The title line is made for standard error; in a window the square is its PC glyph.
    const std::string square = "\u25A0";
    // Only the first square is replaced. Its multi-byte UTF-8 form becomes the single PC byte.
    if (size_t at = heading.find(square); at != std::string::npos)
        heading.replace(at, square.size(), 1, static_cast<char>(SMALL_SQUARE));
    return heading;
}

// Rounds half-down in units of 1000: 1500 bytes give 1 KB, 1501 give 2.
uint64_t appfreekb(uint64_t bytes) {
    return bytes / 1000 + (bytes % 1000 > 500 ? 1 : 0);
}

AppSysFacts appsysfacts() {
    AppSysFacts f;
    f.osmajor = platform::osmajorversion();
    f.osminor = platform::osminorversion();
    f.biosdate = twbiosdate();
    f.adapter = twadapter();
    f.fpu = twhasfpu() != 0;
    f.parports = twparports();
    f.serports = twserports();
    f.freebytes = platform::freememory();
    f.totalkb = platform::totalmemorykb();
    f.emsfound = twemsfound() != 0;
    const char* v = twemsversion();
    // A null version becomes empty, so the printf in appsysinfowrite never receives null.
    f.emsversion = v ? v : "";
    f.emsfree = twemsfree();
    f.emspages = twemspages();
    f.emskb = twemskb();
    return f;
}

void appsysinfowrite(const AppSysFacts& f) {
    // The figures of the last showing go first.
    twgoto(7, 0);
    twtextattr(appconfig.windowTextAttr);
    twcleareos();
    twtextattr(appconfig.windowTitleAttr);
    line(7);
    // The minor version is left-aligned in two columns, so the BIOS text after it keeps its place.
    twprintf("DOS version: %u.%-2u", static_cast<unsigned>(f.osmajor),
             static_cast<unsigned>(f.osminor));
    if (isdate(f.biosdate)) twprintf("\t\t\t    BIOS programs dated: %s", f.biosdate.c_str());
    line(8);
    if (f.adapter >= 1 && f.adapter <= 11) twputs(adapternames[f.adapter]);
    twprintf("    Math co-processor %spresent", f.fpu ? "" : "not ");
    line(9);
    // A single port gets a blank instead of the s, which keeps the line the same length.
    twprintf("%d Parallel Port%c", f.parports, f.parports == 1 ? ' ' : 's');
    twprintf("\t\t\t    %d Serial Port%c", f.serports, f.serports == 1 ? ' ' : 's');
    line(10);
    twputs("Memory:");
    line(11);
    twputs("\t\t\t\t   Free        Used        Total");
    line(12);
    const std::string line4(4, static_cast<char>(LINE_H)), line5(5, static_cast<char>(LINE_H));
    twputs(("\t\t\t\t   " + line4 + "        " + line4 + "        " + line5).c_str());
    uint64_t freekb = appfreekb(f.freebytes);
    // Clamped at 0 when the rounded free figure exceeds the total.
    uint64_t usedkb = f.totalkb > freekb ? f.totalkb - freekb : 0;
    line(13);
    twprintf("    DOS conventional memory:  %4luk       %4luk        %4luk",
             static_cast<unsigned long>(freekb), static_cast<unsigned long>(usedkb),
             static_cast<unsigned long>(f.totalkb));
    line(14);
    // EMS counts are in 16 KB pages: 64 pages show as 1024k.
    if (f.emsfound) {
        twprintf("    EMS %s expanded memory:  %4uk       %4uk        %4uk", f.emsversion,
                 static_cast<unsigned>(f.emsfree * 16),
                 static_cast<unsigned>((f.emspages - f.emsfree) * 16),
                 static_cast<unsigned>(f.emspages * 16));
    } else if (f.emskb != 0) {
        // Expanded memory exists but has no driver, so rows 14 and 15 say so instead of giving
        // figures.
        twprintf("\t\t\t      Expanded memory present: %4uk", static_cast<unsigned>(f.emskb));
        line(15);
        twputs("\t\t\t      [EMS driver NOT loaded]");
    }
}

void appsysinfo() {
    // The hot keys are off while the window is up, so Alt-J, Alt-X and Shift-F1 cannot open
    // something over it; the list is given back at the end.
    HotKeyEntry* hotkeys = twhotkeylist(nullptr);
    apphidemouse();
    if (!showagain()) openwindow();
    appsysinfowrite(appsysfacts());
    twwaitkey();
    if (twhide() != TW_OK) appfatal(EXIT_WINDOWING);
    twhotkeylist(hotkeys);
    appshowmouse();
}
