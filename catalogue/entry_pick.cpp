// The Category and Format pick lists: a small menu of the configured entries that opens
// under the field when the cursor arrives on it. A choice is handed to the field as typed
// keys, so the field's case rule applies to it as to anything typed.
#include "catalogue/entry.h"
#include "catalogue/entry_internal.h"
#include "config/configblock.h"
#include "shell/app.h"
#include "toolkit/toolkit.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

constexpr int maxletters = 27;

// One configured list: where its entries are and what was worked out on first use.
struct PickList {
    const char* entries; // cfglistentries entries of width bytes
    int width;
    bool ready = false;
    int count = 0;
    int longest = 0;
    char letters[maxletters + 1] = {};
    int tags[cfglistentries] = {}; // index in the configured list of each shown entry
    char texts[cfglistentries][cfgcategorywidth] = {}; // the shown entries, terminated
};

PickList categorylist{appconfig.categories[0], static_cast<int>(cfgcategorywidth)};
PickList formatlist{appconfig.formats[0], static_cast<int>(cfgformatwidth)};

const char* entry(const PickList& list, int index) {
    return list.entries + index * list.width;
}

// An entry's text, never read past its slot even when it is not terminated there.
int entrylength(const PickList& list, int index) {
    return static_cast<int>(strnlen(entry(list, index), static_cast<size_t>(list.width - 1)));
}

bool taken(const char* letters, int given, char c) {
    for (int i = 0; i < given; ++i)
        if (std::tolower(static_cast<unsigned char>(letters[i])) ==
            std::tolower(static_cast<unsigned char>(c)))
            return true;
    return false;
}

void prepare(PickList& list) {
    if (list.ready) return;
    list.ready = true;
    for (int i = 0; i < cfglistentries; ++i) {
        const char* text = entry(list, i);
        if (static_cast<unsigned char>(text[0]) == cfglistend) break;
        const int len = entrylength(list, i);
        if (len == 0) continue;
        if (len > list.longest) list.longest = len;
        char letter = text[0];
        for (int k = 0; k < len; ++k)
            if (!taken(list.letters, list.count, text[k])) {
                letter = text[k];
                break;
            }
        if (list.count < maxletters) list.letters[list.count] = letter;
        list.tags[list.count] = i;
        std::memcpy(list.texts[list.count], text, static_cast<size_t>(len));
        ++list.count;
    }
}

// Runs the list with its window's top-left corner at (6, left); returns the chosen text,
// or nullptr.
const char* run(PickList& list, int left) {
    prepare(list);
    if (list.count == 0) return nullptr;
    twesc = 1;
    twcursoroff();
    const bool pointer = (twmousemode & 2) != 0;
    if (pointer) {
        twmouseto(7, left + 2);
        twmouserows(7, list.count + 6);
        twmousecols(left + 1, left + list.longest + 2);
        twmouseshow();
    }
    const long frame = static_cast<long>(appconfig.menuBorderAttr) |
                       (static_cast<long>(appconfig.menuWindowAttr) << 16);
    twmenubegin(6, left, list.count + 7, left + list.longest + 3, 0, frame, appshadow);
    if (twerror != TW_OK) appfatal(EXIT_WINDOWING);
    for (int i = 0; i < list.count; ++i)
        if (twmenuitem(i, 1, list.texts[i], list.letters[i], list.tags[i], 0, nullptr, 0, 0) !=
            TW_OK)
            appfatal(EXIT_WINDOWING);
    const long items = static_cast<long>(appconfig.menuTextAttr) |
                       (static_cast<long>(appconfig.menuQuickSelAttr) << 16);
    // The bar starts on the first entry, whichever slot of the list that is.
    if (twmenuend(list.tags[0], 7, list.longest, 0, items, appconfig.menuNonSelectableAttr,
                  appconfig.menuSelectionBarAttr) != TW_OK)
        appfatal(EXIT_WINDOWING);
    const int chosen = twmenurun();
    if (chosen == -1 && twerror > TW_ESCAPE) appfatal(EXIT_WINDOWING);
    twcursoron();
    if (pointer) {
        twmousecols(0, 79);
        twmouserows(0, 24);
        twmousehide();
    }
    twesc = 0;
    for (int i = 0; i < list.count; ++i)
        if (list.tags[i] == chosen) return list.texts[i];
    return nullptr;
}

// Empties the field and, unless the choice means "type your own", types the choice.
void deliver(const char* text, bool other) {
    twpushkey(KC_HOME);
    twpushkey(KC_CTRL_U);
    if (!other) twpushkeys(text);
}

} // namespace

void catpickcategory() {
    const char* text = run(categorylist, 5);
    if (!text) return;
    deliver(text, std::strcmp(text, "Other") == 0);
}

void catpickformat() {
    const char* text = run(formatlist, 43);
    if (!text) return;
    deliver(text, strcasecmp(text, "Other") == 0);
    // The song headings follow the chosen format at once, before it is even typed.
    catentryheading(1, text);
    catentryhint(1, text);
}
