#pragma once

#include <string>

#include "desktop/settings.h"
#include "host/bindings.h"

// The settings in the page's local storage, in the desktop's settings file
// format, under one key: what the desktop keeps in boxing.conf. The browser
// uses its bindings (the window's settings do not apply to a page, and are
// kept as they are); a change the controls screen makes is written back at
// once, every other line of the text staying as the player left it. Main
// thread only.
class WebSettings {
  public:
    // Reads the stored text; each bad line is one line on standard error and
    // is otherwise skipped.
    static WebSettings load();

    const Settings& settings() const { return settings_; }
    void keep_bindings(const Bindings& bindings);

  private:
    std::string text_;
    Settings settings_;
};
