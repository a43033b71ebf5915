#pragma once

#include <string>

// The message boxes of the program: the Yes/No error dialog and the OK box of
// a critical error. Called on the program thread; they block it until the
// user answers. The real program draws them in the window; tests answer them.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // true for Yes.
    virtual bool ask_yes_no(const std::string& caption, const std::string& text) = 0;
    virtual void show_message(const std::string& caption, const std::string& text) = 0;
};
