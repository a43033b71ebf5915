// Escaping text from files and the command line for one-line messages.
#include "host/terminal_text.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string printable(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the 0x20 test. As
        // unsigned values they pass, so UTF-8 text is kept unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            result += c;
            continue;
        }
        switch (byte) {
            case '\n':
                result += "\\n";
                break;
            case '\t':
                result += "\\t";
                break;
            case '\r':
                result += "\\r";
                break;
            case 0x1B:
                result += "\\e";
                break;
            default:
                // Two digits are written even for small values: byte 0x07 becomes \x07, and 0x7F
                // becomes \x7F.
                result += "\\x";
                result += kHexDigits[byte >> 4];
                result += kHexDigits[byte & 0xF];
        }
    }
    return result;
}
