// Edits of a field's working text: blanking, deleting and inserting positions, and the
// word boundaries the word keys move by. A word is a run of non-blank characters.
#include "toolkit/forms_internal.h"

#include <cstring>

namespace twform {

// Only spaces count as blank here; tabs and the other white-space characters count as text.
bool fieldblank(const FieldRecord* f) {
    return textend(f) == 0;
}

bool hidden(const FieldRecord* f, int pos) {
    return f->mode == FIELD_HIDDEN || f->inputs[pos].kind == 'P';
}

void blankrange(FieldRecord* f, int from, int to) {
    for (int i = from; i < to && i < f->length; ++i)
        f->text[i] = ' ';
}

// For example, deleting [1, 3) from "abcdef" leaves "adef  ". A to value beyond the field is cut
// to its length, and an empty range changes nothing.
void deleterange(FieldRecord* f, int from, int to) {
    if (to > f->length) to = f->length;
    if (from >= to) return;
    char* t = f->text.get();
    std::memmove(t + from, t + to, static_cast<size_t>(f->length - to));
    blankrange(f, f->length - (to - from), f->length);
}

void insertat(FieldRecord* f, int pos) {
    char* t = f->text.get();
    // At the last position nothing shifts; the caller then writes over that position.
    if (pos >= f->length - 1) return;
    std::memmove(t + pos + 1, t + pos, static_cast<size_t>(f->length - pos - 1));
    t[pos] = ' ';
}

int endofword(const FieldRecord* f, int pos) {
    while (pos < f->length && f->text[pos] != ' ')
        ++pos;
    return pos;
}

int nextword(const FieldRecord* f, int pos) {
    pos = endofword(f, pos);
    while (pos < f->length && f->text[pos] == ' ')
        ++pos;
    return pos;
}

// For example, with "ab cd", pos 5 gives 3 and pos 3 gives 0.
int prevword(const FieldRecord* f, int pos) {
    int p = pos - 1;
    while (p >= 0 && f->text[p] == ' ')
        --p;
    if (p < 0) return -1;
    while (p > 0 && f->text[p - 1] != ' ')
        --p;
    return p;
}

int textend(const FieldRecord* f) {
    int n = f->length;
    while (n > 0 && f->text[n - 1] == ' ')
        --n;
    return n;
}

bool isblankchar(unsigned char c) {
    // Covers tab, line feed, vertical tab, form feed, carriage return and space.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace twform

using twform::isblankchar;

int twisblank(const char* s) {
    // A null or empty string counts as blank.
    if (!s) return 1;
    for (; *s; ++s)
        if (!isblankchar(static_cast<unsigned char>(*s))) return 0;
    return 1;
}

char* twtrimleft(char* s) {
    if (!s) return s;
    size_t n = 0;
    while (s[n] && isblankchar(static_cast<unsigned char>(s[n])))
        ++n;
    // The text is moved in place, so the returned pointer is still s.
    if (n) std::memmove(s, s + n, std::strlen(s + n) + 1);
    return s;
}

char* twtrimright(char* s) {
    if (!s) return s;
    size_t n = std::strlen(s);
    while (n > 0 && isblankchar(static_cast<unsigned char>(s[n - 1])))
        --n;
    s[n] = 0;
    return s;
}

// s must hold len + 1 characters. A longer string is cut to len, and a negative len gives an empty
// string. For example, "ab" with len 4 becomes "ab  ".
char* twpad(char* s, int len) {
    if (!s) return s;
    if (len < 0) len = 0;
    size_t n = std::strlen(s);
    for (size_t i = n; i < static_cast<size_t>(len); ++i)
        s[i] = ' ';
    s[len] = 0;
    return s;
}
