/*
 * Runs start-up in a fixed order, then the menu. The help and OS checks exit with a message before
 * anything else. The block is then loaded while the user's screen is untouched. Next the terminal
 * is taken and its screen saved, handlers and hot keys are set and video is set up. Switches are
 * then read over the loaded flags, and only after that is cfgown copied, so /w reaches the
 * program's own colours. The loop defines and runs the menu again on each pass and has no exit of
 * its own.
 */
#include "configurator/startup.h"

#include "config/locate.h"
#include "configurator/exits.h"
#include "configurator/helpviewer.h"
#include "configurator/menutree.h"
#include "configurator/osshell.h"
#include "configurator/settings.h"
#include "configurator/state.h"
#include "configurator/title.h"
#include "platform/criterrtext.h"
#include "platform/fileio.h"
#include "platform/osinfo.h"
#include "platform/terminal_console.h"
#include "toolkit/keyboard.h"
#include "toolkit/menus.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The terminal the program runs on; given back when the process ends.
std::unique_ptr<platform::TerminalConsole> terminal;

void cfgbreak() {
    cfgbreakflag = 1;
}

// Used before the terminal is taken: the message goes straight to standard error, and the exit
// code is the message code itself.
[[noreturn]] void early(int code) {
    std::string message = cfgfatalmessage(code, {});
    std::fputs(message.c_str(), stderr);
    std::exit(code);
}

// The block from spinfile in the current directory, before the program takes the
// terminal: a failure leaves the user's screen as it was, with the message under
// "Reading Configuration....".
void loadblock() {
    std::fputs("Reading Configuration....\n", stderr);
    std::fflush(stderr);
    // Any load result but 1 is a failure, turned into an exit code from cfgerror.
    if (cfgload(cfgblock) != 1) cfgfatal(cfgexitcode(cfgerror));
}

void taketerminal() {
    terminal = platform::TerminalConsole::open();
    if (!terminal) {
        std::fputs("\aspinconf needs a terminal: its input and output must be a terminal.\n",
                   stderr);
        std::exit(CFGEXIT_WINDOWING);
    }
    platform::setconsole(terminal.get());
    twgetpos(&cfgsavedrow, &cfgsavedcol);
    // The high byte of the cell under the cursor is kept as the user's attribute, to be given back
    // at the end.
    cfgsavedattr = twgetcell(cfgsavedrow, cfgsavedcol) >> 8;
    cfgsavedscreen = twscreensave();
    if (!cfgsavedscreen) cfgfatal(CFGEXIT_MEMORY);
}

void setupvideo() {
    twvideoinit();
    int adapter = twadapter();
    // Adapters numbered from ADAPTER_MDA to ADAPTER_VGA_MONO switch the block to monochrome
    // attributes, overriding the loaded colour flag before the flags are applied.
    if (adapter >= ADAPTER_MDA && adapter <= ADAPTER_VGA_MONO) {
        cfgblock.videoFlags |= VIDEO_MONO;
        cfgblock.videoFlags &= static_cast<uint8_t>(~VIDEO_COLOR);
    }
    cfgapplyvideo(cfgblock.videoFlags, cfgvideoorder);
}

int openrow(int top, int bottom, int attr) {
    int handle = twopen(top, 0, bottom, twcols - 1, 5, cfgpair(attr, attr));
    if (!handle) cfgfatal(CFGEXIT_WINDOWING);
    return handle;
}

// The title row, the notice row and the desktop between them.
void buildscreen() {
    const ConfigBlock& k = cfgown;
    openrow(0, 0, k.inputFieldAttr);
    // The title sits at column 4 and the F1 hint at column 69 of the top row; the notice is
    // centred on row 24.
    twprintat(0, 4, k.inputFieldAttr, cfgtitlename().c_str());
    twprintat(0, 69, k.inputFieldAttr, "F1=Help");
    openrow(24, 24, k.inputFieldAttr);
    twcenter(0, k.inputFieldAttr, cfgnotice().c_str());
    openrow(1, 23, k.windowTextAttr);
    // The desktop window covers screen rows 1-23, so its interior rows 0-22 take the fill
    // character.
    twfill(0, 0, 22, twcols - 1, k.fillChar, k.windowTextAttr);
}

} // namespace

bool cfghelpswitch(int argc, char** argv) {
    if (argc < 2) return false;
    const char* a = argv[1];
    // Only the second character is checked, so /help also counts. The letter is case-sensitive
    // here, unlike in cfgswitches.
    return (a[0] == '/' || a[0] == '-') && (a[1] == '?' || a[1] == 'h');
}

int cfgswitches(int argc, char** argv, ConfigBlock& block) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Arguments without a switch sign are skipped; a lone '/' has no letters and passes.
        if (a[0] != '/' && a[0] != '-') continue;
        for (const char* p = a + 1; *p; ++p) {
            switch (std::tolower(static_cast<unsigned char>(*p))) {
            case 'b':
                twvideomethod(VMETHOD_BIOS);
                block.videoFlags |= VIDEO_BIOS;
                block.videoFlags &= static_cast<uint8_t>(~VIDEO_DIRECT);
                break;
            case 'c':
                twvideomethod(VMETHOD_SNOWFREE); // refused but on CGA; the flag is set anyway
                block.videoFlags |= VIDEO_SNOW;
                break;
            case 'm':
                twvideomethod(VMETHOD_MONO_ON);
                block.videoFlags |= VIDEO_MONO;
                block.videoFlags &= static_cast<uint8_t>(~VIDEO_COLOR);
                break;
            case 'w':
                cfgbwcolours(block);
                break;
            default:
                return -1;
            }
        }
    }
    return 0;
}

int cfgcriterr(int code, int devinfo) {
    cfgerrorbox(platform::criticalerrortext(code, devinfo).c_str());
    return 3; // fail: the call that met the error reports it
}

int cfgmain(int argc, char** argv) {
    if (cfghelpswitch(argc, argv)) early(CFGEXIT_HELP);
    if (platform::osmajorversion() < 2) early(CFGEXIT_OSVERSION);
    loadblock();
    taketerminal();

    // Ctrl-C only raises a flag nobody reads; SIGTERM and SIGHUP quit without saving.
    platform::TerminalConsole::setbreakhandler(cfgbreak);
    platform::TerminalConsole::setterminatehook(cfgquit);
    platform::setcriticalerrorhandler(cfgcriterr);

    twhotkey(KC_F1, cfghelp, 0);
    twhotkey(KC_ALT_J, cfgshell, 0);
    if (twmouseinit()) {
        cfgmousepresent = true;
        twmouselevel(3);
        twmousecursor(0, 0xFFFF, 0x7700);
    }
    setupvideo();
    twcls(cfgblock.windowTextAttr);
    twcursoroff();

    // The switches come after setupvideo, so their twvideomethod calls follow the ones for the
    // loaded flags.
    if (cfgswitches(argc, argv, cfgblock) != 0) cfgfatal(CFGEXIT_USAGE);
    cfgmonoatstart = cfgblock.videoFlags & VIDEO_MONO;
    cfgown = cfgblock;

    buildscreen();
    twesc = 1; // Esc closes a menu, and on the main menu quits
    for (;;) {
        cfgdefinemenu();
        int result = twmenurun();
        // twmenurun gives -1 both on Esc from the main menu (twerror TW_ESCAPE) and on failure.
        // Esc quits, and anything else is fatal.
        if (result == -1 && twerror == TW_ESCAPE) cfgquit();
        if (result == -1) cfgfatal(CFGEXIT_WINDOWING);
    }
}
