#pragma once

#include <initializer_list>
#include <string>

#include "console/screen.h"

// One item of a print statement: a text, a number (printed as number_to_text
// plus one blank) or a comma (the next print zone).
class PrintItem {
  public:
    PrintItem(const char* text) : text_(text) {}
    PrintItem(std::string text) : text_(std::move(text)) {}
    PrintItem(float number);
    static PrintItem comma();

    bool is_comma() const { return comma_; }
    const std::string& text() const { return text_; }

  private:
    PrintItem() : comma_(true) {}
    std::string text_;
    bool comma_ = false;
};

enum class PrintEnd { kLineEnd, kStayOnLine };

// A print statement: make_fit and print_text for each item, next_print_zone
// for a comma, then the line end unless the list stays on the line.
void print(Screen& screen, std::initializer_list<PrintItem> items,
           PrintEnd end = PrintEnd::kLineEnd);
