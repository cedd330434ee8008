// What the pieces of the print and save runs share: the report file and its messages, the
// file-name prompt, the status window, the keyboard looked at during a run, and the end of a
// run on the printer port.
#pragma once

#include "toolkit/keyboard.h"

#include <string>
#include <string_view>

namespace platform {
class AppendFile;
}

// The printer port of the settings.
int rptport();

// The name and extension of a PC file name, without drive and directory.
std::string rptfilepart(const char* name);
// A report file's own text with every LF written as CR LF, as a PC's text mode writes it.
// The album's texts are written as they are.
std::string rpttextmode(std::string_view text);
// Opens defaultFileName for appending. When it cannot be opened, shows the name and the
// system's reason ("%s: %s"; the reason alone when that would be longer than 74 characters)
// and returns false.
bool rptopenfile(platform::AppendFile& file);
// Closes the file and shows " Insufficient Disk Space! ".
void rptdiskfull(platform::AppendFile& file);

// The prompt for the file to append to: a window on rows 11-13, columns 8-71 with title on
// its border, editing defaultFileName (60 file-name characters, upper case, keep as the
// form's keep mode). 0 accepted, 1 Esc; either way the name is trimmed of surrounding
// blanks and the window is left open.
int rptpromptfile(const char* title, int helpcat, int keep);
// The status window of a run: text centred on rows 11-13, with a shadow.
void rptstatuswindow(const std::string& text);

// Discards every key waiting, pushed or typed.
void rptdiscardkeys();
// The check between two albums of a file run: true after Esc (every waiting key then
// discarded); any other key waiting is read and dropped.
bool rptescpressed();
// A run begins: its first byte of printer output looks at the keyboard whatever the time
// since the last look, and no Abort of an earlier run is remembered.
void rptrunstart();

// After the printer output of a run: the bytes the port still holds go out, with the
// Abort/Retry dialog while they cannot; after an Abort in the dialog they are dropped.
void rptportdone(int port);

// The hot keys switched off for a scope (an empty hot-key list installed), and back.
class RptHotKeysOff {
  public:
    RptHotKeysOff() : saved_(twhotkeylist(nullptr)) {}
    ~RptHotKeysOff() { twhotkeylist(saved_); }
    RptHotKeysOff(const RptHotKeysOff&) = delete;
    RptHotKeysOff& operator=(const RptHotKeysOff&) = delete;

  private:
    HotKeyEntry* saved_;
};

constexpr const char* rptescmessage = "ESC Pressed... Aborted!";
constexpr const char* rptdiskfullmessage = " Insufficient Disk Space! ";
