// The texts the fatal exit writes on standard error.
#pragma once

#include <string>

// What a fatal message is made of besides its fixed text: the toolkit's error text
// (code 1), the Isam error with its text, the cbt texts for Isam error 9, and the
// database name (code 4).
struct AppFatalTexts {
    const char* toolkit = "";
    int isamerror = 0;
    const char* isamtext = "";
    const char* cberror = "";
    const char* cbfunction = "";
    const char* cbcontext = "";
    const char* database = "";
    const char* usagenote = ""; // code 2: why the command line was refused, if not a switch
};

// Isam error 9 is "Error from cbt level": the cbt texts say what went wrong.
constexpr int appisamcbterror = 9;

// The whole text for exit code 1, 2, 3 or 4; empty for any other code (the caller has
// written its own message).
std::string appfatalmessage(int code, const AppFatalTexts& texts);

// The critical-error line for a DOS error code (low byte used) and device information
// word (low byte the drive, 0 for A:; negative for a device that is not a disk).
std::string appcriterrtext(int code, int devinfo);
