// The window stack against a reference model that keeps each window's own cells and
// recomposes the screen from the desktop upwards after every operation.
#include "platform/headless_console.h"
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::Cell;

// One window as the model holds it: an inclusive rectangle of screen rows top..bottom and columns
// left..right, border 0 for box type 5 and 1 otherwise, winattr the interior attribute, own the
// rectangle's cells row by row (width right - left + 1), and shadow its attribute or -1 for none.
struct ModelWindow {
    int handle = 0;
    int top = 0, left = 0, bottom = 0, right = 0;
    int border = 1;
    int winattr = 0;
    std::vector<Cell> own;
    int shadow = -1; // attribute, -1 without
};

// Keeps the character byte of the cell beneath and replaces its attribute with attr, but carries
// over the beneath cell's 0x80 bit; for example beneath 0x9C41 with attr 0x08 gives 0x41 | (0x88
// << 8) = 0x8841.
Cell shadowed(Cell beneath, int attr) {
    return static_cast<Cell>((beneath & 0xFF) | (((attr & 0xFF) | ((beneath >> 8) & 0x80)) << 8));
}

// Reference model: the desktop cells, the open windows in stacking order and the hidden windows,
// each with its own saved cells, so the expected screen can be rebuilt from scratch.
class StackModel {
  public:
    std::vector<Cell> desktop;
    std::vector<ModelWindow> open;   // bottom first
    std::vector<ModelWindow> hidden; // most recently hidden first

    // Paints the open windows bottom first onto a copy of the desktop, so a later window
    // overwrites an earlier one; each shadow is applied right after its window, so a higher window
    // covers it and it darkens whatever lies below it, lower windows included. Indexing assumes 80
    // columns.
    std::vector<Cell> compose() const {
        std::vector<Cell> g = desktop;
        for (const ModelWindow& w : open) {
            int i = 0;
            for (int r = w.top; r <= w.bottom; ++r)
                for (int c = w.left; c <= w.right; ++c)
                    g[r * 80 + c] = w.own[i++];
            if (w.shadow < 0) continue;
            // Right shadow: the two columns past the right edge, starting one row below the top.
            for (int r = w.top + 1; r <= w.bottom; ++r)
                for (int c = w.right + 1; c <= w.right + 2; ++c)
                    g[r * 80 + c] = shadowed(g[r * 80 + c], w.shadow);
            // Bottom shadow: the row below the window, from two columns in up to and including the
            // right shadow's corner.
            for (int c = w.left + 2; c <= w.right + 2; ++c)
                g[(w.bottom + 1) * 80 + c] = shadowed(g[(w.bottom + 1) * 80 + c], w.shadow);
        }
        return g;
    }

    // The top window's cells as the screen shows them now.
    void snapshot(platform::HeadlessConsole& con) {
        // Precondition: at least one window is open; only the top window is read back, so whatever
        // the toolkit drew there (frame, title, text, scrolling) becomes that window's cells
        // without the model knowing how it was drawn.
        ModelWindow& w = open.back();
        w.own.clear();
        for (int r = w.top; r <= w.bottom; ++r)
            for (int c = w.left; c <= w.right; ++c)
                w.own.push_back(con.cell(r, c));
    }

    // Blanks the interior inside the border with spaces in winattr; with whole false the first
    // three interior rows are kept, so for top 2 and border 1 only rows 6 to bottom - 1 are
    // cleared.
    static void clearlower(ModelWindow& w, bool whole) {
        int width = w.right - w.left + 1;
        for (int r = w.top + w.border + (whole ? 0 : 3); r <= w.bottom - w.border; ++r)
            for (int c = w.left + w.border; c <= w.right - w.border; ++c)
                w.own[(r - w.top) * width + (c - w.left)] =
                    static_cast<Cell>((w.winattr << 8) | ' ');
    }
};

class WindowStack : public ::testing::Test {
  protected:
    platform::HeadlessScope con;
    StackModel model;

    void SetUp() override {
        // A fixed seed gives every cell a random attribute and a character from 0x21 to 0x7A, so
        // any cell restored wrongly differs from the desktop copy.
        std::mt19937 rng(7);
        for (int i = 0; i < 25 * 80; ++i)
            con->cells()[i] = static_cast<Cell>(((rng() & 0xFF) << 8) | (0x21 + rng() % 90));
        model.desktop.assign(con->cells(), con->cells() + 25 * 80);
    }

    void TearDown() override {
        // Every hidden window is shown again first (twunhide(0) keeps returning 0 while one is
        // left), so closing all leaves the console empty for the next test.
        while (twunhide(0) == 0) {
        }
        if (twactivewin) twcloseall();
    }

    std::vector<Cell> screen() { return {con->cells(), con->cells() + 25 * 80}; }

    int openwindow(int top, int left, int bottom, int right, int box, int border, int window,
                   int shadow) {
        // The window attribute goes above bit 16 and the border attribute in the low bits; on
        // failure nothing is added to the model.
        int h = twopen(top, left, bottom, right, box, (static_cast<long>(window) << 16) | border);
        if (h == 0) return 0;
        // Text and shadow are drawn before the snapshot so the model's cells match what is on
        // screen; the shadow lies outside the rectangle and is not captured.
        twprintf("W%d\nline two", h);
        if (shadow >= 0) twshadow(shadow);
        ModelWindow m;
        m.handle = h;
        m.top = top, m.left = left, m.bottom = bottom, m.right = right;
        // Box type 5 is the frameless one, matching the model's border of 0.
        m.border = box == 5 ? 0 : 1;
        m.winattr = window;
        m.shadow = shadow;
        model.open.push_back(m);
        model.snapshot(*con);
        return h;
    }

    static ModelWindow take(std::vector<ModelWindow>& list, size_t i) {
        // The copy is made before the erase, so the returned window is not left referring to a
        // moved element.
        ModelWindow w = list[i];
        list.erase(list.begin() + static_cast<long>(i));
        return w;
    }

    void activate(int handle) {
        // Activation must succeed before the model reorders, then the raised window is moved to
        // the end of the open list, its top.
        ASSERT_EQ(twactivate(handle), 0);
        for (size_t i = 0; i < model.open.size(); ++i)
            if (model.open[i].handle == handle) model.open.push_back(take(model.open, i));
        ASSERT_EQ(twhandle(), handle);
    }
};

TEST_F(WindowStack, RaisingACoveredWindowThenClosingInEveryOrder) {
    // The order starts sorted so that next_permutation walks through all six closing orders.
    int order[] = {0, 1, 2};
    do {
        std::vector<int> h;
        // Each pass opens three fresh overlapping windows, the first one partly covered by the
        // other two.
        h.push_back(openwindow(3, 5, 12, 40, 0, 0x1F, 0x17, 0x08));
        // Interior attribute 0xA7 has the 0x80 bit, which a shadow falling on it must keep, as in
        // shadowed.
        h.push_back(openwindow(6, 20, 15, 55, 1, 0x2F, 0xA7, 0x07)); // blinking interior
        h.push_back(openwindow(10, 2, 20, 30, 3, 0x4E, 0x30, 0x80));
        ASSERT_EQ(screen(), model.compose());
        // Raising the covered first window must bring back its hidden cells from the model's saved
        // copy.
        activate(h[0]);
        EXPECT_EQ(screen(), model.compose());
        for (int i : order) {
            activate(h[i]);
            EXPECT_EQ(screen(), model.compose());
            ASSERT_EQ(twclose(), 0);
            // twclose shuts the active window, which is the last entry of the model's open list.
            model.open.pop_back();
            EXPECT_EQ(screen(), model.compose());
        }
        // Once all three are closed the screen must equal the desktop again.
        EXPECT_EQ(screen(), model.desktop);
    } while (std::next_permutation(std::begin(order), std::end(order)));
}

TEST_F(WindowStack, ClearLowerReachesCoveredAndHiddenWindows) {
    int a = openwindow(2, 2, 14, 40, 0, 0x1F, 0x17, 0x08);
    openwindow(8, 20, 18, 60, 1, 0x2F, 0x27, 0x07);
    // Frameless and three rows tall: it has three interior rows, so a partial clear has nothing
    // left to clear.
    int c = openwindow(1, 30, 3, 70, 5, 0x1F, 0x37, -1); // too small for row 3
    // The covered window: some rows under the second window, some under its shadow.
    ASSERT_EQ(twclearlower(a), 0);
    // The covered window keeps its first three interior rows; rows 6 to 13 are blanked.
    StackModel::clearlower(model.open[0], false);
    EXPECT_EQ(screen(), model.compose());
    ASSERT_EQ(twhide(), 0);
    // A hidden window goes to the front of the hidden list, as the most recently hidden.
    model.hidden.insert(model.hidden.begin(), take(model.open, 2));
    // A window that is not active is refused with 5 when it has fewer than four interior rows,
    // even while hidden.
    EXPECT_EQ(twclearlower(c), 5);
    ASSERT_EQ(twunhide(c), 0);
    model.open.push_back(take(model.hidden, 0));
    EXPECT_EQ(screen(), model.compose());
    // An unknown handle gives 3.
    ASSERT_EQ(twclearlower(c + 1000), 3);
    // The active window is cleared whole, however small.
    ASSERT_EQ(twclearlower(c), 0);
    // Once active, the same window is cleared from its first interior row.
    StackModel::clearlower(model.open.back(), true);
    EXPECT_EQ(screen(), model.compose());
}

TEST_F(WindowStack, RandomOperationsMatchTheModel) {
    // Forty seeds of 250 random steps each; an operation whose precondition fails does nothing,
    // and the screen is still checked.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        // Uniform pick in the inclusive range lo..hi.
        auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
        for (int step = 0; step < 250; ++step) {
            int op = pick(0, 9);
            size_t nopen = model.open.size(), nhidden = model.hidden.size();
            // At most seven windows, open and hidden together.
            if (op <= 1 && nopen + nhidden < 7) {
                int top = pick(0, 20), left = pick(0, 70);
                // Every window has at least two rows and two columns, and bottom at most 22 and
                // right at most 77 keep a shadow inside the screen: its row is at most 23, its
                // last column at most 79.
                int bottom = pick(top + 1, 22), right = pick(left + 1, 77);
                // Two picks in three give a shadow.
                int shadow = pick(0, 2) ? pick(0, 255) : -1;
                ASSERT_NE(openwindow(top, left, bottom, right, pick(0, 5), pick(0, 255),
                                     pick(0, 255), shadow),
                          0);
            } else if (op == 2 && nopen) {
                ASSERT_EQ(twclose(), 0);
                model.open.pop_back();
            } else if (op == 3 && nopen) {
                ASSERT_EQ(twhide(), 0);
                // twhide hides the top window, the last of the open list.
                model.hidden.insert(model.hidden.begin(), take(model.open, nopen - 1));
            } else if (op == 4 && nhidden) {
                size_t i = static_cast<size_t>(pick(0, static_cast<int>(nhidden) - 1));
                // When the most recently hidden window is chosen, half the time it is asked for
                // with handle 0, which must mean the same window.
                ASSERT_EQ(twunhide(i == 0 && pick(0, 1) ? 0 : model.hidden[i].handle), 0);
                model.open.push_back(take(model.hidden, i));
            } else if ((op == 5 || op == 6) && nopen) {
                activate(
                    model.open[static_cast<size_t>(pick(0, static_cast<int>(nopen) - 1))].handle);
            } else if (op == 7 && nopen + nhidden) {
                // One index over both lists: below nopen it is an open window, from there on a
                // hidden one.
                size_t i = static_cast<size_t>(pick(0, static_cast<int>(nopen + nhidden) - 1));
                ModelWindow& w = i < nopen ? model.open[i] : model.hidden[i - nopen];
                // When nothing is open, nopen - 1 wraps to the largest size_t, so no index counts
                // as active.
                bool active = i == nopen - 1;
                // Interior row count; with box 5 the border is 0 and all rows count.
                int rows = w.bottom - w.top + 1 - 2 * w.border;
                int rc = twclearlower(w.handle);
                if (active || rows >= 4) {
                    ASSERT_EQ(rc, 0);
                    // w is a reference into the model's lists, so the clear shows in compose
                    // whether the window is open or hidden.
                    StackModel::clearlower(w, active);
                } else {
                    ASSERT_EQ(rc, 5);
                }
            } else if (op == 8 && nopen) {
                // The tab, carriage return and newline can move the cursor and scroll; the
                // snapshot takes whatever resulted.
                twputs("text\tmore\r\n");
                model.snapshot(*con);
            } else if (op == 9 && nopen) {
                ModelWindow& w = model.open.back();
                // Toggles the top window's shadow, keeping the model's attribute in step.
                if (w.shadow >= 0) {
                    ASSERT_EQ(twunshadow(), 0);
                    w.shadow = -1;
                } else {
                    w.shadow = pick(0, 255);
                    ASSERT_EQ(twshadow(w.shadow), 0);
                }
            }
            ASSERT_EQ(screen(), model.compose()) << "step " << step << " op " << op;
        }
        // Cleanup between seeds: the model is reused, so every hidden window is shown, all are
        // closed and the screen must equal the desktop.
        while (!model.hidden.empty()) {
            ASSERT_EQ(twunhide(0), 0);
            model.open.push_back(take(model.hidden, 0));
        }
        if (!model.open.empty()) {
            ASSERT_EQ(twcloseall(), 0);
        }
        model.open.clear();
        ASSERT_EQ(screen(), model.desktop);
    }
}

} // namespace
