// The main Print menu's runs: every album of the database in one of six orders, as detail
// pages, summary lines or Rolodex cards on the printer, or as detail pages or summary lines
// appended to the save file.
#include "catalogue/album.h"
#include "output/output_internal.h"
#include "output/report.h"
#include "platform/appendfile.h"
#include "platform/console.h"
#include "shell/app.h"
#include "shell/dberrors.h"
#include "shell/menutags.h"
#include "shell/prompts.h"
#include "toolkit/toolkit.h"

namespace {

// The index of each order, in the order of the items of an order menu.
constexpr const char* orderindexes[menuorders] = {
    "Artist_Year",        "Title", "Category_Artist_Year", "Year_Artist", "Label_Artist_Year",
    "Format_Artist_Year",
};

// The kinds of output, in the order of the five order menus.
enum { PRINTER_DETAIL, PRINTER_SUMMARY, PRINTER_ROLODEX, FILE_DETAIL, FILE_SUMMARY, KINDS };

// One album on its way: 1 on, 0 stopped (the reason already told).
int produce(int destination, int layout, platform::AppendFile& file, int port) {
    if (destination == 'p')
        return rptprinterdetail(layout) && (layout != 'd' || rptputs("\f", port));
    if (destination == 'r') return rptcard();
    if (!rptfiledetail(file, layout)) return 0;
    if (layout == 'd' && !file.write(rpttextmode("\f\n\n"))) {
        rptdiskfull(file);
        return 0;
    }
    return 1;
}

} // namespace

bool rptfirst() {
    const int r = isamfirst(curdb, curindex);
    if (r == ISAM_FAILED) {
        appisamerror();
        return false;
    }
    if (r == ISAM_AFTER_LAST) {
        appmessage("Data Base is Empty!");
        return false;
    }
    return true;
}

int rptrun(int destination, int layout) {
    const int port = rptport();
    platform::AppendFile file;
    rptrunstart();
    if (destination == 'f' && !rptopenfile(file)) return 0;
    if (destination == 'r' && !rptputs("\033O", port)) return 0;
    for (;;) {
        if (destination == 'f' && rptescpressed()) {
            file.close();
            appmessage(rptescmessage);
            return 0;
        }
        if (catload(curdb, curindex) == ISAM_FAILED) {
            file.close();
            appisamerror();
            return 0;
        }
        if (!produce(destination, layout, file, port)) return 0;
        platform::consolepulse();
        const int r = isamnext(curdb, curindex);
        if (r == ISAM_FAILED) {
            file.close();
            appisamerror();
            return 0;
        }
        if (r == ISAM_AFTER_LAST) break;
    }
    if (destination == 'f') {
        // What the file still holds goes out now: a disk that fills up is told here too.
        const bool ended = layout != 's' || file.write(rpttextmode("\n\f\n"));
        if (!ended || !file.close()) {
            rptdiskfull(file);
            return 0;
        }
        return 1;
    }
    if (destination == 'p') return layout != 's' || rptputs("\f", port);
    return rptputs("\033N", port);
}

void rptmenu() {
    const MenuItem* item = twcurmenu ? twcurmenu->current : nullptr;
    if (item) rptmenutag(item->tag);
}

void rptmenutag(int tag) {
    const int n = tag - TAG_ORDERS;
    if (n < 0 || n >= KINDS * menuorders) return;
    const int kind = n / menuorders;
    twesc = 1;
    rptcount = 0;
    if (IsamIndex* index = isamindex(curdb, orderindexes[n % menuorders]); !index) {
        appindexerror();
    } else {
        curindex = index;
        if (kind <= PRINTER_ROLODEX) {
            rptbusy(1);
            if (kind == PRINTER_ROLODEX) rptrolodex = 1;
            if (rptfirst()) {
                RptHotKeysOff off;
                if (kind == PRINTER_ROLODEX)
                    rptrun('r', 'd');
                else
                    rptrun('p', kind == PRINTER_SUMMARY ? 's' : 'd');
                rptportdone(rptport());
            }
        } else if (rptaskfile() && rptfirst()) {
            RptHotKeysOff off;
            rptrun('f', kind == FILE_SUMMARY ? 's' : 'd');
        }
        // The status window, or the prompt's after Esc.
        twclose();
    }
    twesc = 0;
    rptdiscardkeys();
    rptrolodex = 0;
}
