// Turns the bytes a terminal sends into PC key codes (scan code high, character low)
// and mouse reports. One table-driven decoder for the xterm family: plain and modified
// cursor and function keys, the application keypad, Alt as an Esc prefix, xterm's
// modifyOtherKeys and the CSI u forms, SGR mouse reports, UTF-8 text, and the Linux
// console's own forms with the modifier state read from the console. A UTF-8 character
// that code page 437 holds is its byte with scan code 0, as Alt and the keypad digits
// give it on a PC; one it does not hold is reported as such.
//
// It is incremental: bytes are fed as they arrive and whole events are taken out. A
// sequence cut short by the end of the bytes so far stays pending; when no more bytes
// come within escapeTimeoutMs the caller calls expire(), which settles it (a lone Esc
// is the Esc key, Esc and a letter is Alt and the letter). Bytes that make no sense are
// dropped; decoding picks up again at the next byte that can start a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace platform {

// Modifier bits, as both the terminal's sequences and the decoder use them.
constexpr int modShift = 1;
constexpr int modAlt = 2;
constexpr int modCtrl = 4;

struct MouseReport {
    enum class Kind { Press, Release, Move, WheelUp, WheelDown };
    Kind kind = Kind::Move;
    int button = 0; // 0 left, 1 middle, 2 right; 3 on a release: whichever was held
    int row = 0;    // text cell, 0-based
    int col = 0;
};

struct InputEvent {
    // ForeignChar: a typed character that code page 437 has no place for (the euro sign,
    // an emoji, CJK). No PC key gives it, yet the user pressed something.
    enum class Type { Key, Mouse, ForeignChar };
    Type type = Type::Key;
    int key = 0; // PC key code when type is Key
    MouseReport mouse;
    char32_t codepoint = 0; // when type is ForeignChar
};

struct CsiSequence;

// The scan code of the US PC keyboard key that carries an ASCII character; 0 above 127.
int asciiscancode(int ch);

class KeyDecoder {
  public:
    static constexpr int escapeTimeoutMs = 50;

    // The terminal's erase character: when it is ^H (0x08) that byte is Backspace and
    // DEL (0x7F) is Ctrl-Backspace; otherwise the other way round, as xterm sends them.
    void seterasebs(bool eraseIsBS) { eraseIsBS_ = eraseIsBS; }
    // The Linux console sends no modifiers in its sequences; the console tells the
    // decoder which modifiers were held when the bytes arrived, and Shift-F1..F10 come
    // as F11..F20 sequences.
    void setlinuxconsole(bool on) { linux_ = on; }
    void setheldmodifiers(int mods) { held_ = mods; }

    void feed(const void* data, size_t n);
    // Takes the next whole event; false when none is complete yet.
    bool next(InputEvent& ev);
    // Bytes of an unfinished sequence are waiting for more input.
    bool pending() const { return pos_ < buf_.size(); }
    // No more bytes came in time: settles the unfinished sequence.
    void expire();
    // Forgets everything buffered.
    void clear();

  private:
    // Decodes one event from the front of the buffer. Returns the bytes used, 0 when the
    // bytes so far are an unfinished sequence. produced says whether ev was filled.
    size_t decode(const uint8_t* p, size_t n, bool final, InputEvent& ev, bool& produced);
    size_t decodecsi(const uint8_t* p, size_t n, bool final, InputEvent& ev, bool& produced);
    int ss3key(const CsiSequence& s, int held) const;
    int csikey(const CsiSequence& s, int held) const;
    size_t decodeutf8(const uint8_t* p, size_t n, bool final, InputEvent& ev, bool& produced);
    int controlkey(uint8_t b, int mods) const;
    int keyforcodepoint(int cp, int mods) const;

    std::string buf_;
    std::deque<InputEvent> ready_; // settled by expire(), handed out first
    size_t pos_ = 0;
    bool eraseIsBS_ = false;
    bool linux_ = false;
    int held_ = 0;
    bool discarding_ = false; // inside an over-long sequence
};

} // namespace platform
