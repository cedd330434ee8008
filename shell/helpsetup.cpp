// The help system of the program: the help file beside the executable, the help window's
// place, and what happens each time it opens.
#include "platform/fileio.h"
#include "platform/programdir.h"
#include "shell/app.h"
#include "shell/prompts.h"
#include "shell/statusline.h"
#include "toolkit/help.h"
#include "toolkit/windows.h"

#include <cctype>
#include <filesystem>
#include <string>

namespace {

// twhelpinit keeps (and upper-cases) the caller's text, so it lives as long as the program.
std::string helpfile;

} // namespace

std::string apphelpfilename(const std::string& programdir) {
    std::string name;
    if (!programdir.empty() && programdir[0] == '/') {
        // The directory as the program names every other file: on drive C:, in upper case.
        name = "C:";
        for (char c : programdir) {
            // A directory whose name holds a backslash has no PC name; it is kept as it is.
            if (c == '\\') return programdir + "SPINFILE.HLP";
            name +=
                c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return name + "SPINFILE.HLP";
}

void apphelpsetup() {
    // Built, the help file lies beside the program; installed, under share/ beside bin/.
    std::string dir = platform::programdir();
    if (!dir.empty() && !platform::fileexists((dir + "SPINFILE.HLP").c_str())) {
        const std::string shared =
            std::filesystem::path(dir + "../share/opaltune/").lexically_normal().string();
        if (platform::fileexists((shared + "SPINFILE.HLP").c_str())) dir = shared;
    }
    helpfile = apphelpfilename(dir);
    long attrs = (static_cast<long>(appconfig.helpTextAttr) << 16) | appconfig.helpWindowAttr;
    if (twhelpinit(helpfile.data(), KC_F1, attrs, appconfig.helpReferencedTextAttr,
                   appconfig.helpSelectionBarAttr, apphelpopen) > 0)
        appfatal(EXIT_WINDOWING);
    appnormalhelpwindow();
}

void apphelpopen() {
    appshadow();
    twesc = 1;
    twtitle("Help", 1, appconfig.helpWindowAttr);
    twbordertext("ESC=Exit", 1, 2, appconfig.helpWindowAttr);
    // The help window suspends the program's hot keys; the exit question stays at hand.
    twhotkey(KC_ALT_X, appexitconfirm, 0);
}
