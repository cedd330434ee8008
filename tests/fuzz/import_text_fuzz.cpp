// Any bytes as an imported file: the CSV reader, the code page 437 conversion and the year
// and date readers must take them without crashing or reading out of bounds, and what they
// give must hold its promises: fields written again read back the same, and a converted
// text converts back to itself.
#include "spintool/albumvalues.h"
#include "spintool/cp437text.h"
#include "spintool/csv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CsvReader reader(input);
    std::vector<std::string> fields;
    std::vector<std::string> again;
    ToolText text;
    while (reader.next(fields)) {
        std::string record;
        for (size_t i = 0; i < fields.size(); ++i)
            toolcsvfield(record, fields[i], i == 0);
        toolcsvend(record);
        CsvReader back(record);
        if (!back.next(again) || again != fields) std::abort();
        for (const std::string& f : fields) {
            for (bool transliterate : {false, true}) {
                toolcp437(f, transliterate, text);
                if (text.unmapped) continue;
                std::string utf8;
                toolappendutf8(utf8, text.bytes);
                ToolText round = toolcp437(utf8, false);
                if (round.unmapped || round.bytes != text.bytes) std::abort();
            }
            std::string stored;
            toolyearin(f, stored, nullptr);
            tooldatein(f, stored);
        }
    }
    return 0;
}
