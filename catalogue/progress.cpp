// The line that shows how far index building has got.
#include "catalogue/album.h"
#include "shell/app.h"
#include "toolkit/windows.h"

#include <cstdio>

// The last count the line showed.
int32_t catlastprogress = 0;
int16_t dbmrebuilding = 0;

void catprogress(int32_t count) {
    // Only every tenth count redraws the line (0, 10, 20 and so on).
    if (count % 10 != 0) return;
    catlastprogress = count;
    char text[48];
    // While dbmrebuilding is set, the line also names the index being built.
    if (dbmrebuilding)
        std::snprintf(text, sizeof text, "Index: %2d, Record: %3ld", catindexcounter,
                      static_cast<long>(count));
    else
        std::snprintf(text, sizeof text, "Processing Record: %ld", static_cast<long>(count));
    twcleareol();
    twcenter(0, appconfig.windowTitleAttr, text);
}
