// The song list's Print key: the lines of the list on the printer, 54 to the first page and
// 53 to each further one, or appended to a file.
#include "output/output_internal.h"
#include "output/report.h"
#include "platform/appendfile.h"
#include "shell/app.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

namespace {

// The values twmenurun answers with for the two items; catsongout compares its result against
// them.
enum { TAG_SONGS_PRINTER = 198, TAG_SONGS_FILE = 199 };

constexpr int songhelp = 39;
// A form feed follows each line whose index is a nonzero multiple of 53: index 53 closes the first
// page, index 106 the second.
constexpr int pagelines = 53;

// Packs two attributes into one long, high in bits 16 and up, the low 16 bits of low beneath:
// pair(0x07, 0x1F) gives 0x1F0007.
long pair(int low, int high) {
    return (static_cast<long>(high) << 16) | (low & 0xFFFF);
}

constexpr std::string_view topmargin = "\r\n\r\n\r\n\r\n\r\n\r\n";

void toprinter(char** lines) {
    const int port = rptport();
    rptstatuswindow("  Printing...");
    {
        RptHotKeysOff off;
        rptrunstart();
        // The first failed rptputs stops all further output, the closing form feed included; the
        // port is finished either way.
        bool sent = rptputs("\f", port) && rptputs(topmargin, port);
        for (int i = 0; sent && lines[i]; ++i) {
            sent = rptputs(lines[i], port) && rptputs("\r\n", port);
            if (sent && i > 0 && i % pagelines == 0)
                sent = rptputs("\f", port) && rptputs(topmargin, port);
        }
        if (sent) rptputs("\f", port);
        rptportdone(port);
    }
    twclose();
}

void tofile(char** lines) {
    const int result = rptpromptfile("Enter File to Append Songs:", 0, 2);
    twclose();
    // A nonzero answer from the prompt means nothing is written.
    if (result != 0) return;
    rptstatuswindow("  Saving Songs to \"" + rptfilepart(appconfig.defaultFileName) + "\"");
    platform::AppendFile file;
    if (rptopenfile(file)) {
        RptHotKeysOff off;
        file.write(rpttextmode("\f\n"));
        for (int i = 0; lines[i]; ++i) {
            file.write(lines[i]);
            file.write(rpttextmode("\n"));
        }
        // Writes are not checked line by line: a failed file stays failed and close reports it.
        if (!file.close()) appmessage(rptdiskfullmessage);
    }
    twclose();
}

} // namespace

void catsongout(char** lines) {
    auto check = [](int result) {
        if (result != TW_OK) appfatal(EXIT_WINDOWING);
    };
    check(twmenubegin(1, 64, 4, 74, 0, pair(appconfig.menuBorderAttr, appconfig.menuWindowAttr),
                      appshadow));
    check(
        twmenuitem(0, 0, "Printer", 'P', TAG_SONGS_PRINTER, MENU_CLOSEFIRST, nullptr, 0, songhelp));
    check(twmenuitem(1, 0, "File", 'F', TAG_SONGS_FILE, MENU_CLOSEFIRST, nullptr, 0, songhelp));
    check(twmenuend(TAG_SONGS_PRINTER, 7, 10, 1,
                    pair(appconfig.menuTextAttr, appconfig.menuQuickSelAttr),
                    appconfig.menuNonSelectableAttr, appconfig.menuSelectionBarAttr));
    const int chosen = twmenurun();
    // A result of -1 with twerror at or below TW_ESCAPE leaves without output; a larger error ends
    // the program.
    if (chosen == -1 && twerror > TW_ESCAPE) appfatal(EXIT_WINDOWING);
    if (chosen == TAG_SONGS_PRINTER) toprinter(lines);
    if (chosen == TAG_SONGS_FILE) tofile(lines);
}
