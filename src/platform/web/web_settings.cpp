// The settings in the page's local storage, in the desktop's format.
#include "platform/web/web_settings.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The one storage key, and the name problems are told under.
constexpr const char* kStorageName = "localStorage boxing.conf";

// The stored text, or null; the caller frees it.
// clang-format off
EM_JS(char*, stored_settings_text, (), {
    let text = null;
    try {
        text = localStorage.getItem("boxing.conf");
    } catch (error) {
    }
    if (text === null) {
        return 0;
    }
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// clang-format on

// A page whose storage is full or refused keeps the settings for this visit.
// clang-format off
EM_JS(void, store_settings_text, (const char* text), {
    try {
        localStorage.setItem("boxing.conf", UTF8ToString(text));
    } catch (error) {
        console.warn("boxing: the settings could not be kept: " + error);
    }
});
// clang-format on

}  // namespace

WebSettings WebSettings::load() {
    WebSettings stored;
    if (char* text = stored_settings_text()) {
        stored.text_ = text;
        std::free(text);
    }
    for (const std::string& problem : read_settings(stored.text_, kStorageName, stored.settings_)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
    }
    return stored;
}

void WebSettings::keep_bindings(const Bindings& bindings) {
    Settings now = settings_;
    now.bindings = bindings;
    text_ = updated_settings_text(text_, settings_, now);
    settings_ = now;
    store_settings_text(text_.c_str());
}
