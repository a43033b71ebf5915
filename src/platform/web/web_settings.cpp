// The settings in the page's local storage, in the desktop's format.
#include "platform/web/web_settings.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The name problems are told under: the one key of the page's local storage.
constexpr const char* kStorageName = "localStorage boxing.conf";

// The stored text, or null; the caller frees it. The page reads the
// browser's storage, which may be missing or refused.
// clang-format off
EM_JS(char*, stored_settings_text, (), {
    const text = Module.storedSettings ? Module.storedSettings() : null;
    if (typeof text !== "string") {
        return 0;
    }
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// clang-format on

// A page whose storage is full or refused keeps the settings for this visit,
// and says so.
// clang-format off
EM_JS(void, store_settings_text, (const char* text), {
    if (Module.keepSettings) {
        Module.keepSettings(UTF8ToString(text));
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
