#include "machine/printer_commands.h"

namespace ondefica {

int escape_parameter_count(std::uint8_t command) {
    switch (command) {
        // settings with one parameter byte
        case 'l':
        case 'Q':
        case 'x':
        case 'W':
        case '-':
        case 'J':
        case 'A':
        case '3':
        case '+':
        case 'N':
        case 'S':
        case 'U':
        case 'w':
        case 'k':
        case 'p':
        case 'q':
        case 'r':
        case 's':
        case ' ':
        case 'a':
        case 'j':
        case 'I':
        case 'i':
        case 'm':
        case '/':
        case 't':
        case 'R':
        case '!':
        case '%':
        case 25:
            return 1;
        // positions, motion units and the printer's own settings: two bytes
        case '$':
        case '\\':
        case 'e':
        case 'f':
        case 'c':
        case '~':
        case '?':
            return 2;
        case 'X':
        case ':':
            return 3;
        // tab lists, page length, images, extended commands, user characters
        case 'B':
        case 'D':
        case 'b':
        case 'C':
        case 'K':
        case 'L':
        case 'Y':
        case 'Z':
        case '^':
        case '*':
        case '(':
        case '&':
            return -1;
        default:
            return 0;  // '@', 'E', 'F', 'G', 'H', '4', '5', 'M', 'P', '0', '1', '2', ...
    }
}

}  // namespace ondefica
