// Searching a directory of the PC name space: what a find-first / find-next over "*.*"
// with the hidden and directory attributes gives on a PC, over a Linux directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PcFindEntry {
    std::string name; // upper case, as a PC name shows it
    bool directory = false;
    bool file = false; // a normal file (not a device, pipe or socket)
};

// The entries of the PC directory pcdir in the order the file system gives them, "." and
// ".." included except at the root, where a PC has neither. Names are upper-cased. Entries
// no PC name can hold (a backslash or a control character in the name) are left out, and
// so is a second entry that differs from an earlier one only in letter case, since the
// name space would always find the first. False when pcdir cannot be mapped or is not a
// readable directory.
bool pcfinddir(std::string_view pcdir, std::vector<PcFindEntry>& out);

// True when the PC name matches a PC wildcard pattern: name and extension compared
// separately, '?' any one character (or none at the end), '*' the rest of the part,
// letters without regard to case. "*.*" matches every name.
bool pcwildmatch(std::string_view pattern, std::string_view name);

} // namespace platform
