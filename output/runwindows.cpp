// The windows of a run: the prompt for the file to append to, and the status window that
// stays up while albums are printed or saved.
#include "output/output_internal.h"
#include "output/report.h"
#include "shell/app.h"
#include "toolkit/toolkit.h"

#include <cstring>

namespace {

long pair(int low, int high) {
    return (static_cast<long>(high) << 16) | (low & 0xFFFF);
}

// 60 file-name characters.
const std::string picture(60, 'F');

int notblank(char* text) {
    return twisblank(text) ? 1 : 0;
}

// Leaving the field, also by Esc: the name as typed becomes the save file's name, so that a
// cancelled prompt keeps the edit for the next one.
void keeptyped() {
    const FormRecord* form = twactivewin ? twactivewin->form : nullptr;
    const FieldRecord* field = form ? form->current : nullptr;
    if (field && field->buffer == appconfig.defaultFileName)
        std::memcpy(field->buffer, field->text.get(), static_cast<size_t>(field->length) + 1);
}

} // namespace

int rptpromptfile(const char* title, int helpcat, int keep) {
    if (!twopen(11, 8, 13, 71, 0, pair(appconfig.windowBorderAttr, appconfig.windowTextAttr)))
        appfatal(EXIT_WINDOWING);
    appshadow();
    if (twtitle(title, 1, appconfig.windowTitleAttr) != TW_OK) appfatal(EXIT_WINDOWING);
    twformbegin(appconfig.inputTextAttr, appconfig.inputFieldAttr);
    if (twfield(0, 1, appconfig.defaultFileName, picture.c_str(), FIELD_UPPER, keep, notblank,
                helpcat) != TW_OK ||
        twfieldfuncs(nullptr, keeptyped) != TW_OK)
        appfatal(EXIT_WINDOWING);
    const int result = twformread();
    if (result > 1) appfatal(EXIT_WINDOWING);
    twtrimright(twtrimleft(appconfig.defaultFileName));
    return result;
}

void rptstatuswindow(const std::string& text) {
    // A long file name is cut so that the window still fits the screen.
    const std::string shown = text.substr(0, static_cast<size_t>(twcols - 4));
    const int len = static_cast<int>(shown.size());
    const int left = twcols / 2 - (len + 4) / 2;
    if (!twopen(11, left, 13, left + len + 3, 0,
                pair(appconfig.windowBorderAttr, appconfig.windowTextAttr)))
        appfatal(EXIT_WINDOWING);
    appshadow();
    twprintat(0, 0, appconfig.windowTextAttr, shown.c_str());
}

void rptbusy(int kind) {
    if (kind == 1)
        rptstatuswindow("  Printing...");
    else
        rptstatuswindow("  Saving Records to \"" + rptfilepart(appconfig.defaultFileName) + "\"");
}

int rptaskfile() {
    apphidemouse();
    if (rptpromptfile("Enter File to Append Records:", 7, 1) != 0) {
        appshowmouse();
        return 0;
    }
    twclose();
    appshowmouse();
    rptbusy(2);
    return 1;
}
