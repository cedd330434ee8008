// What the system information screen shows, gathered from the machine, and the lines it
// writes from it.
#pragma once

#include <cstdint>
#include <string>

struct AppSysFacts {
    int osmajor = 0, osminor = 0;
    std::string biosdate; // mm/dd/yy when the machine gives one
    int adapter = 0;      // twadapter code
    bool fpu = false;
    int parports = 0, serports = 0;
    uint64_t freebytes = 0; // memory the program could still take
    uint64_t totalkb = 0;   // the machine's memory in KB
    bool emsfound = false;
    const char* emsversion = "";
    int emsfree = 0, emspages = 0, emskb = 0;
};

// The facts of this machine.
AppSysFacts appsysfacts();
// Free bytes as whole KB of 1000 bytes: a remainder of 500 or less rounds down.
uint64_t appfreekb(uint64_t bytes);
// Writes rows 7 onwards of the system information window (the active window).
void appsysinfowrite(const AppSysFacts& facts);
// The heading: the title's three lines on one line, the first two apart by the square.
std::string appsysheading();
