// The print statement's items (texts, numbers, commas) written to the page.
#include "screen/print_list.h"

#include "screen/number_format.h"
#include "screen/text.h"

// The trailing blank belongs to the text, so make_fit counts it: 5 becomes " 5 ", three columns.
PrintItem::PrintItem(float number) : text_(number_to_text(number) + " ") {}

PrintItem PrintItem::comma() {
    return PrintItem();
}

void print(Screen& screen, std::initializer_list<PrintItem> items, PrintEnd end) {
    for (const PrintItem& item : items) {
        // Tested before each item because next_print_zone makes no such check itself; returning
        // here also skips the line end.
        if (screen.errors().pending()) {
            return;
        }
        if (item.is_comma()) {
            next_print_zone(screen);
        } else {
            make_fit(screen, item.text());
            print_text(screen, item.text(), false);
        }
    }
    if (end == PrintEnd::kLineEnd) {
        print_text(screen, "", true);
    }
}
