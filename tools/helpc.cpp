// helpc: compiles the readable help source into the binary help file.
//
//     helpc SOURCE OUTPUT
//
// The source is plain text, one help line per source line:
//
//     .rem Anything after .rem is a comment.
//     .topic 1 Main menu
//     The menu bar at the top of the screen holds the commands.
//     Choose one with the arrow keys and Enter; see ^Adding albums^.
//     .page
//     Text of the second page of the same topic.
//     .topic 2 Adding albums
//     ...
//
// - ".topic NUMBER NAME" starts a topic: NUMBER (1-32767) is the help category the
//   program makes current, NAME (up to 29 characters) is what cross-references name.
// - ".page" starts a new page of the same topic.
// - Any other line is help text, copied byte for byte (write "..text" for a line that
//   starts with '.'). Text between two '^' is a cross-reference to the topic of that
//   name; "^^" shows one '^'. Blank lines at the end of a page are dropped.
// - The compiler refuses (naming the source line) lines longer than 79 characters, lines
//   starting with "*P", "*E" or "*I", an unclosed '^', more than 30 cross-references on a
//   page, a reference to a topic that does not exist, and repeated topic numbers or names.
//
// The output is written only when the whole source is right.
#include "tools/helpcompile.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: helpc SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "helpc: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string out, error;
    if (!helpcompile(text.str(), out, error)) {
        std::cerr << "helpc: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    std::string temp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!file.flush()) {
            std::cerr << "helpc: cannot write " << temp << "\n";
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), argv[2]) != 0) {
        std::cerr << "helpc: cannot write " << argv[2] << "\n";
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
