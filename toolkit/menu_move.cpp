// Where the selection bar goes for each movement key. Unselectable items are passed over by
// carrying on the same movement from them.
#include "toolkit/menu_move.h"

#include <cstdlib>
#include <cstring>

namespace twmenu {

namespace {

int key(const MenuRecord* m, const MenuItem* i) {
    return i->row * (m->right - m->left + 1) + i->col;
}

int centre(const MenuItem* i) {
    return i->col + static_cast<int>(std::strlen(i->text)) / 2;
}

int count(const MenuRecord* m) {
    int n = 0;
    for (MenuItem* i = m->items; i; i = i->older)
        ++n;
    return n;
}

MenuItem* corner(const MenuRecord* m, bool last) {
    MenuItem* best = nullptr;
    for (MenuItem* i = m->items; i; i = i->older) {
        if (!best) {
            best = i;
            continue;
        }
        bool better = last ? (i->row > best->row || (i->row == best->row && i->col > best->col))
                           : (i->row < best->row || (i->row == best->row && i->col < best->col));
        if (better) best = i;
    }
    return best;
}

MenuItem* sideways(const MenuRecord* m, const MenuItem* from, bool right) {
    MenuItem* best = nullptr;
    int k = key(m, from);
    for (MenuItem* i = m->items; i; i = i->older) {
        int ik = key(m, i);
        if (right ? ik > k && (!best || ik < key(m, best)) : ik < k && (!best || ik > key(m, best)))
            best = i;
    }
    return best ? best : corner(m, !right);
}

// The nearest item by centre on the next row down (or up) from row, or nullptr.
MenuItem* vertical(const MenuRecord* m, int row, int fromcentre, bool down) {
    bool found = false;
    int target = 0;
    for (MenuItem* i = m->items; i; i = i->older) {
        if (down ? i->row > row : i->row < row) {
            if (!found || (down ? i->row < target : i->row > target)) target = i->row;
            found = true;
        }
    }
    if (!found) return nullptr;
    MenuItem* best = nullptr;
    int bestdistance = 0;
    for (MenuItem* i = m->items; i; i = i->older) {
        if (i->row != target) continue;
        int d = std::abs(centre(i) - fromcentre);
        if (!best || d < bestdistance) {
            best = i;
            bestdistance = d;
        }
    }
    return best;
}

MenuItem* step(const MenuRecord* m, const MenuItem* from, Move move) {
    switch (move) {
    case Move::Home:
        return corner(m, false);
    case Move::End:
        return corner(m, true);
    case Move::Left:
        return sideways(m, from, false);
    case Move::Right:
        return sideways(m, from, true);
    case Move::Down:
    case Move::Up: {
        bool down = move == Move::Down;
        MenuItem* i = vertical(m, from->row, centre(from), down);
        return i ? i : vertical(m, down ? -1 : 255, centre(from), down);
    }
    }
    return nullptr;
}

} // namespace

MenuItem* moveto(const MenuRecord* m, MenuItem* from, Move move) {
    if (!m->items) return nullptr;
    MenuItem* i = step(m, from, move);
    // Home and End carry on reading forwards and backwards from the corner; the others
    // repeat themselves. Every item is visited at most once before giving up.
    Move again = move == Move::Home ? Move::Right : move == Move::End ? Move::Left : move;
    for (int n = count(m); i && !selectable(i) && n > 0; --n)
        i = step(m, i, again);
    return i && selectable(i) ? i : from;
}

} // namespace twmenu
