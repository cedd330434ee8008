// The PC name space over the Linux tree. The program keeps PC-style names everywhere
// (drive letter, backslashes, upper case, base names of at most 8 characters); this is the
// one place that turns them into Linux paths and back.
//
// Drive C: is the root of the Linux tree and the only drive. A PC name is mapped one
// component at a time: an existing file or directory is found without regard to letter
// case (an exact match wins, two case-insensitive matches are an error), and a component
// that does not exist yet keeps the spelling it was given, so new files are created as named.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char pcDrive = 'C';
// Longest full name (drive, directory, base name, extension) and longest directory part.
constexpr size_t pcNameMax = 78;
constexpr size_t pcDirMax = 64;

// The PC name of the process's working directory: "C:\\" for the root, else
// "C:\\HOME\\ANNA\\MUSIC" (upper case, no trailing backslash). False when a component of
// the Linux path cannot be written as a PC name (it holds a backslash) or the working
// directory is unknown.
bool pccurrentdir(std::string& out);

// Builds the full PC name of a file from a name as a user would type it: forward slashes
// count as backslashes; an optional drive letter with its colon; a directory resolved against
// the current directory when it does not start with a backslash ("." and ".." components
// resolved, never above the root); a base name of 1 to 8 characters and an extension of at
// most 4 characters including its dot; everything upper-cased; at most 78 characters, of
// which the directory takes at most 64. A final component "." or ".." counts as directory
// and so leaves no base name. False when any rule is broken.
bool pcfullname(std::string_view given, std::string& full);

// Maps a PC name (full, or relative to the working directory; forward slashes allowed) onto a
// Linux path. False for a drive other than C:, an ambiguous lookup, or a name holding a
// character a Linux path cannot carry (a NUL byte).
bool pcmappath(std::string_view pcname, std::string& path);

// Changes the working directory to the PC directory named. 0 on success, -1 on failure.
int pcchdir(std::string_view pcdir);

// Drives: C: is the only one, so it is always valid and always current, and the machine
// has no floppy drives.
int pcfloppydrives();
bool pcdrivevalid(char letter); // either case
char pccurrentdrive();          // the upper-case letter
// Makes a drive current: 0, or -1 for an invalid drive (the current one stays).
int pcsetdrive(char letter);

} // namespace platform
