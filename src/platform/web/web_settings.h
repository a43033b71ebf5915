#pragma once

#include "desktop/settings.h"
#include "host/bindings.h"

// The settings in the page's local storage, in the desktop's settings file
// format and within its bound, under one key: what the desktop keeps in
// boxing.conf. The browser uses its bindings (the window's settings do not
// apply to a page, and are kept as they are); a change the controls screen
// makes is merged at once into the text as it is stored then, every other
// line staying as the player (or another tab) left it. A stored text over
// the bound is told once and left alone. Main thread only.
class WebSettings {
  public:
    // Reads the stored text; each bad line is one line on standard error and
    // is otherwise skipped.
    static WebSettings load();

    const Settings& settings() const { return file_.settings; }
    void keep_bindings(const Bindings& bindings);

  private:
    SettingsFile file_;
};
