// The printer output over a printer that answers chosen status bytes: printing straight
// through, waiting while it is busy, the Abort/Retry dialog with its messages, and the
// keyboard while it prints.
#include "output/output_internal.h"
#include "output/report.h"
#include "output_fixture.h"

#include <algorithm>

namespace {

using namespace outputtest;

class Printing : public OutputTest {
  protected:
    // The dialog's row on the screen, from its first cell; empty when no dialog is up.
    static std::string dialogline(platform::HeadlessConsole& c) {
        int row = 0, col = 0;
        if (!c.find("Abort, Retry?", &row, &col) || row != 12) return "";
        const std::string line = c.row(12);
        const size_t start = line.find('\xB3');
        const size_t end = line.find('\xB3', start + 1);
        return line.substr(start + 1, end - start - 1);
    }
    // A dialog key: the dialog's line is recorded, then key is pressed.
    void dialogkey(int key) {
        onkey([this](platform::HeadlessConsole& c) { seen.push_back(dialogline(c)); }, key);
    }

    std::vector<std::string> seen; // the dialog's line at each key it read
};

TEST_F(Printing, StatusBytesAndWhatTheDialogSays) {
    const std::string abortretry = "  Abort, Retry?  ";
    struct Case {
        std::vector<int> statuses;         // answered in turn, the last for ever
        std::vector<int> keys;             // pressed in the dialog, one each time it reads a key
        std::vector<std::string> messages; // the dialog's text at each of those keys
        int result;
        std::string bytes;
    };
    const Case cases[] = {
        // Not busy and selected: straight through, each text with its NUL.
        {{0x90}, {}, {}, 1, std::string("AB\0", 3)},
        // Busy but selected: the same byte is tried until the printer takes it.
        {{0x10, 0x10, 0x10, 0x90}, {}, {}, 1, std::string("AB\0", 3)},
        // Not busy and not selected: the dialog, whose text follows the status it reads
        // after its wait; Retry when the printer is ready again goes on with the byte.
        {{0x80, 0x80, 0x90}, {'r'}, {"  Printer Busy."}, 1, std::string("AB\0", 3)},
        {{0x08, 0x08, 0x90},
         {'R'},
         {"  Printer I/O Error.  [Is Cabling Connected?]"},
         1,
         std::string("AB\0", 3)},
        {{0x01, 0x01, 0x90},
         {'r'},
         {"  Time-Out or Device Write Error."},
         1,
         std::string("AB\0", 3)},
        {{0x20, 0x30, 0x90}, {'r'}, {"  No Paper."}, 1, std::string("AB\0", 3)},
        {{0x00, 0x00, 0x90},
         {'r'},
         {"  Printer Select Error.  [Is Select Light On?]"},
         1,
         std::string("AB\0", 3)},
        {{0x40, 0x40, 0x90},
         {'r'},
         {"  Printer Acknowledge Error.  [Is Printer On?]"},
         1,
         std::string("AB\0", 3)},
        // Time-out outweighs the I/O error and the paper, paper the acknowledge.
        {{0x29, 0x29, 0x90},
         {'r'},
         {"  Time-Out or Device Write Error."},
         1,
         std::string("AB\0", 3)},
        {{0x60, 0x60, 0x90}, {'r'}, {"  No Paper."}, 1, std::string("AB\0", 3)},
        // Other keys keep the dialog; Retry while still not ready keeps it with the text of
        // the status just read; Abort gives up with nothing more sent.
        {{0x90, 0x08, 0x08, 0x20},
         {'x', KC_ESC, 'r', 'a'},
         {"  Printer I/O Error.  [Is Cabling Connected?]",
          "  Printer I/O Error.  [Is Cabling Connected?]",
          "  Printer I/O Error.  [Is Cabling Connected?]", "  No Paper."},
         0,
         "A"},
        {{0x20, 0x20}, {'A'}, {"  No Paper."}, 0, ""},
        // A status that is fine again by the time the dialog looks still shows the dialog,
        // with the text of the status it read (not busy counts as "Busy").
        {{0x08, 0x90}, {'r'}, {"  Printer Busy."}, 1, std::string("AB\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.statuses));
        rptrunstart();
        printer.bytes.clear();
        printer.statuses.assign(c.statuses.begin(), c.statuses.end());
        seen.clear();
        const int bells = con->bells();
        const int retries = printer.retried;
        for (int key : c.keys)
            dialogkey(key);
        EXPECT_EQ(rptputs("AB", 0), c.result);
        EXPECT_EQ(printer.bytes, c.bytes);
        std::vector<std::string> want;
        for (const std::string& m : c.messages)
            want.push_back(m + abortretry);
        EXPECT_EQ(seen, want);
        EXPECT_EQ(con->bells() - bells, static_cast<int>(c.keys.size())) << "a beep each time";
        const auto retrykeys =
            std::count_if(c.keys.begin(), c.keys.end(), [](int k) { return k == 'r' || k == 'R'; });
        EXPECT_EQ(printer.retried - retries, retrykeys) << "Retry asks the port to try again";
        EXPECT_EQ(con->scriptleft(), 0u);
        EXPECT_EQ(twopencount, 0) << "the dialog closed";
    }
}

TEST_F(Printing, TheDialogIsCentredWhiteOnRedWithTheLettersInBlue) {
    printer.statuses = {0x20, 0x20, 0x90};
    const int64_t before = fakenow;
    onkey(
        [](platform::HeadlessConsole& c) {
            // "  No Paper." is 11 characters: columns 25 to 54, rows 11 to 13.
            const int left = 40 - (11 + 19) / 2;
            EXPECT_EQ(c.text(12, left, 30), "\xB3  No Paper.  Abort, Retry?  \xB3");
            EXPECT_EQ(c.ch(11, left), 0xDA);
            EXPECT_EQ(c.ch(13, left + 29), 0xD9);
            for (int col = left; col < left + 30; ++col)
                EXPECT_EQ(c.attr(12, col),
                          c.ch(12, col) == 'A' || c.ch(12, col) == 'R' ? 0x41 : 0x4F)
                    << col;
            EXPECT_EQ(c.attr(14, left + 2) & 0x7F, int{appconfig.windowShadowAttr}) << "a shadow";
        },
        'r');
    EXPECT_EQ(rptputs("", 0), 1);
    EXPECT_EQ(printer.bytes, std::string(1, '\0'));
    EXPECT_GE(fakenow - before, 1000000) << "a second's wait before the dialog";
}

TEST_F(Printing, EscStopsThePrinterAndOtherKeysAreDropped) {
    struct Case {
        int key;
        int rolodex;
        int result;
        std::string bytes;
    };
    const Case cases[] = {
        {KC_ESC, 0, 0, "\x0C"},
        {KC_ESC, 1, 0, "\x1B\x12\x1B\x4E"},
        {'x', 0, 1, std::string("Hi\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        rptrunstart();
        printer.bytes.clear();
        // The printer is busy, so Esc comes before any byte of the text.
        printer.statuses = {0x10, 0x90};
        rptrolodex = c.rolodex;
        con->pushkeys({c.key, 'y', 'z'});
        if (c.key == KC_ESC) expectmessage("ESC Pressed... Aborted!");
        EXPECT_EQ(rptputs("Hi", 0), c.result);
        EXPECT_EQ(printer.bytes, c.bytes);
        EXPECT_EQ(con->scriptleft(), 0u) << "every key typed ahead is gone";
        rptrolodex = 0;
    }
}

TEST_F(Printing, AFailureAtTheEndOfARunShowsTheDialogUntilAbort) {
    // A spooler that failed when its input ended: Retry tries the end again.
    printer.finishstatus = platform::LPT_IOERROR;
    dialogkey('r');
    dialogkey('a');
    rptrunstart();
    EXPECT_EQ(rptputs("x", 0), 1);
    rptportdone(0);
    EXPECT_EQ(printer.finished, 2);
    EXPECT_EQ(printer.retried, 1);
    EXPECT_EQ(printer.discarded, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"  Printer Busy.  Abort, Retry?  ",
                                              "  Printer Busy.  Abort, Retry?  "}));
}

} // namespace
