// Fuzzes the typed-line rules with random key sequences: the first byte picks
// the targets, every further byte is one key handled as the line input
// handles it. After every key the accepted line must pass the check again
// and the targets must hold exactly what the accepted line stands for.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/input_check.h"

namespace {

// Storage for any target kind.
struct Slot {
    float single = 0;
    double real = 0;
    long double extended = 0;
    int8_t i8 = 0;
    int16_t i16 = 0;
    int32_t i32 = 0;
    int64_t i64 = 0;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    std::string text;
};

enum Kind {
    kSingle,
    kDouble,
    kExtended,
    kI8,
    kI16,
    kI32,
    kI64,
    kU8,
    kU16,
    kU32,
    kU64,
    kText,
    kFixed,
    kWhole
};

// The target keeps a pointer into the slot, so the slot must stay where it is for as long as the
// target is used. The length 6 given for kFixed is the one check_value expects.
InputTarget target_for(Kind kind, Slot& slot) {
    switch (kind) {
        case kSingle:
            return InputTarget::single(&slot.single);
        case kDouble:
            return InputTarget::double_precision(&slot.real);
        case kExtended:
            return InputTarget::extended(&slot.extended);
        case kI8:
            return InputTarget::int8(&slot.i8);
        case kI16:
            return InputTarget::int16(&slot.i16);
        case kI32:
            return InputTarget::int32(&slot.i32);
        case kI64:
            return InputTarget::int64(&slot.i64);
        case kU8:
            return InputTarget::uint8(&slot.u8);
        case kU16:
            return InputTarget::uint16(&slot.u16);
        case kU32:
            return InputTarget::uint32(&slot.u32);
        case kU64:
            return InputTarget::uint64(&slot.u64);
        case kText:
            return InputTarget::text(&slot.text);
        case kFixed:
            return InputTarget::fixed_text(&slot.text, 6);
        case kWhole:
            return InputTarget::whole_line_text(&slot.text);
    }
    // Each enumerator returns inside the switch; this gives the function a result for a value
    // outside the enumeration.
    return InputTarget::text(&slot.text);
}

// The first input byte modulo the 18 sets picks one: byte 14 gives {kSingle, kText}, byte 18 wraps
// round to {kSingle}. Adding or moving a set changes what saved inputs exercise.
const std::vector<std::vector<Kind>> kTargetSets = {
    {kSingle},
    {kDouble},
    {kExtended},
    {kI8},
    {kI16},
    {kI32},
    {kI64},
    {kU8},
    {kU16},
    {kU32},
    {kU64},
    {kText},
    {kFixed},
    {kWhole},
    {kSingle, kText},
    {kI16, kDouble, kFixed},
    {kText, kText, kU8},
    {kWhole, kSingle},
};

// 32 characters and the terminator, one for each key byte from 0xE0 to 0xFF: 0xEB gives '-', 0xFA
// a Backspace. A shorter list would have to narrow that range too.
constexpr char kFocus[33] = "0123456789.-+EeDdHhOo&,\" 1\b\t0578";

// The abort is what makes the fuzzer report the input as a crash and keep it.
[[noreturn]] void fail(const char* what, const std::string& line) {
    std::fprintf(stderr, "%s for the line \"%s\"\n", what, line.c_str());
    std::abort();
}

// Float and double are compared by their bytes, which tells -0 from +0. A long double can carry
// padding bytes with arbitrary contents, so its value and sign bit are compared instead.
bool same_value(Kind kind, const Slot& a, const Slot& b) {
    switch (kind) {
        case kSingle:
            return std::memcmp(&a.single, &b.single, sizeof a.single) == 0;
        case kDouble:
            return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
        case kExtended:
            return a.extended == b.extended && std::signbit(a.extended) == std::signbit(b.extended);
        case kI8:
            return a.i8 == b.i8;
        case kI16:
            return a.i16 == b.i16;
        case kI32:
            return a.i32 == b.i32;
        case kI64:
            return a.i64 == b.i64;
        case kU8:
            return a.u8 == b.u8;
        case kU16:
            return a.u16 == b.u16;
        case kU32:
            return a.u32 == b.u32;
        case kU64:
            return a.u64 == b.u64;
        default:
            return a.text == b.text;
    }
}

// Independent checks of an accepted item's value.
void check_value(Kind kind, const std::string& item, const Slot& slot, const std::string& line) {
    // Items starting with '&' are left out because the C functions stop at that character and
    // would give 0. Empty items and a lone minus are no complete number to compare either.
    bool decimal = !item.empty() && item[0] != '&' && item != "-";
    switch (kind) {
        case kSingle:
            if (!std::isfinite(slot.single))
                fail("a single that is not finite", line);
            // strtof rounds the text straight to single precision, so the exact comparison also
            // catches a value that was rounded twice on its way through double.
            if (decimal && slot.single != std::strtof(item.c_str(), nullptr))
                fail("a single that differs from strtof", line);
            break;
        case kDouble:
        case kExtended:
            if (!std::isfinite(kind == kDouble ? slot.real : static_cast<double>(slot.extended)))
                fail("a double that is not finite", line);
            break;
        case kI16:
            // The stored value is widened for the comparison, so a wrapped number shows up: 70000
            // kept as 4464 would differ.
            if (decimal && slot.i16 != std::strtoll(item.c_str(), nullptr, 10))
                fail("a 16-bit value that differs from strtoll", line);
            break;
        case kI64:
            if (decimal && slot.i64 != std::strtoll(item.c_str(), nullptr, 10))
                fail("a 64-bit value that differs from strtoll", line);
            break;
        case kU64:
            if (decimal && slot.u64 != std::strtoull(item.c_str(), nullptr, 10))
                fail("an unsigned value that differs from strtoull", line);
            break;
        case kFixed:
            if (slot.text.size() != 6)
                fail("a fixed text of the wrong length", line);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::vector<Kind>& kinds = kTargetSets[data[0] % kTargetSets.size()];
    // Sized once, before the targets take pointers into it; growing it later would move the slots
    // and leave those pointers dangling.
    std::vector<Slot> slots(kinds.size());
    std::vector<InputTarget> targets;
    for (size_t i = 0; i < kinds.size(); ++i) {
        targets.push_back(target_for(kinds[i], slots[i]));
        clear_target(targets.back());
    }
    bool whole_line = whole_line_mode(targets);
    std::string input_line;
    std::string accepted;
    int pending_blanks = 0;
    size_t next = 1;
    // One pass either shortens a refused line by a character or checks an accepted one and takes
    // the next key. Blanks still owed by a Tab keep the loop going after the last byte.
    while (next < size || pending_blanks > 0) {
        // A refused line loses its last character and is tried again without taking a key.
        // Validation also fills the targets, so they end up matching the shortened line. The empty
        // line has to pass, since there is nothing left to remove from it.
        if (!validate_input_line(input_line, targets, whole_line)) {
            if (input_line.empty()) {
                fail("the empty line refused", input_line);
            }
            input_line.pop_back();
            continue;
        }
        accepted = input_line;

        // The targets hold what the accepted line stands for: every item
        // checked afresh gives the same values, and targets without an item
        // are empty.
        std::vector<Slot> fresh(kinds.size());
        std::vector<InputTarget> fresh_targets;
        for (size_t i = 0; i < kinds.size(); ++i) {
            fresh_targets.push_back(target_for(kinds[i], fresh[i]));
            clear_target(fresh_targets.back());
        }
        LineItems cut = cut_input_line(accepted, kinds.size(), whole_line);
        // The count is checked before the loop below uses the item index on fresh_targets and
        // kinds.
        if (!cut.accepted || cut.items.size() > kinds.size()) {
            fail("an accepted line that does not cut", accepted);
        }
        for (size_t i = 0; i < cut.items.size(); ++i) {
            if (!check_item(cut.items[i], fresh_targets[i])) {
                fail("an item of the accepted line refused", accepted);
            }
            check_value(kinds[i], cut.items[i], fresh[i], accepted);
        }
        // Runs over the targets, not the items, so one whose item has just been deleted must be
        // back to its cleared value.
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (!same_value(kinds[i], slots[i], fresh[i])) {
                fail("a target that does not hold its item", accepted);
            }
        }

        uint8_t key;
        // Blanks from a Tab go in one at a time, so each is validated like a typed key before the
        // next one follows.
        if (pending_blanks > 0) {
            --pending_blanks;
            key = ' ';
        } else {
            key = data[next++];
            // The top of the byte range stands for the characters that matter
            // to the rules, so that long numbers come up often.
            if (key >= 0xE0) {
                key = static_cast<uint8_t>(kFocus[key - 0xE0]);
            }
        }
        if (key == 13) {
            continue;  // Enter would end the input; keep typing instead
        }
        if (key == 8) {
            if (!input_line.empty()) {
                input_line.pop_back();
            }
        } else if (key == 9) {
            // Tab fills up to the next multiple of 8: a line of 5 characters gets 3 blanks, one of
            // 8 gets 8. The line itself stays unchanged in this pass.
            pending_blanks = 8 - static_cast<int>(accepted.size() % 8);
        } else if (key == 7 || key == 10 || key == 11 || key == 12 || (key >= 28 && key <= 31)) {
            // nothing is added
        } else if (accepted.size() < 255) {
            accepted += static_cast<char>(key);
            input_line = accepted;
        }
    }
    return 0;
}
