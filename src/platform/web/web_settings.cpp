// The settings in the page's local storage, in the desktop's format.
#include "platform/web/web_settings.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The name problems are told under: the one key of the page's local storage.
constexpr const char* kStorageName = "localStorage boxing.conf";

// What stored_settings_text found.
enum class Stored { kNone = 0, kCopied = 1, kTooLarge = 2 };

// The stored text copied into a buffer of most_bytes + 1 bytes, when there
// is one of at most most_bytes; its length goes into *length. Its size is
// looked at before anything is copied, so that no stored text, however
// large, costs more than that look. The page reads the browser's storage,
// which may be missing or refused.
// clang-format off
EM_JS(int, stored_settings_text, (char* buffer, int most_bytes, int* length), {
    const text = Module.storedSettings ? Module.storedSettings() : null;
    if (typeof text !== "string") {
        return 0;
    }
    if (text.length > most_bytes || lengthBytesUTF8(text) > most_bytes) {
        return 2;
    }
    HEAP32[length >> 2] = stringToUTF8(text, buffer, most_bytes + 1);
    return 1;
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

// The stored text as the desktop reads its file: none, the text, or the
// failure of a text over the desktop file's bound.
Result<std::optional<std::string>> read_stored_text() {
    std::string text(kMostSettingsBytes + 1, '\0');
    int length = 0;
    switch (static_cast<Stored>(
        stored_settings_text(text.data(), static_cast<int>(kMostSettingsBytes), &length))) {
        case Stored::kNone:
            return std::optional<std::string>();
        case Stored::kTooLarge:
            return Failure{std::strerror(EFBIG)};
        case Stored::kCopied:
            break;
    }
    text.resize(static_cast<size_t>(length));
    return std::optional<std::string>(std::move(text));
}

}  // namespace

WebSettings WebSettings::load() {
    WebSettings stored;
    stored.file_ = settings_read_from(kStorageName, read_stored_text());
    for (const std::string& problem : stored.file_.problems) {
        std::fprintf(stderr, "%s\n", problem.c_str());
    }
    return stored;
}

void WebSettings::keep_bindings(const Bindings& bindings) {
    Settings now = file_.settings;
    now.bindings = bindings;
    file_.unsaved.note(file_.settings, now);
    file_.settings = now;
    if (!file_.writable) {
        return;
    }
    // Merged into the text as it is now: another tab may have changed it.
    const Result<std::optional<std::string>> stored = read_stored_text();
    if (!stored.ok()) {
        std::fprintf(stderr, "boxing: the settings could not be kept: %s: %s\n", kStorageName,
                     stored.failure().message.c_str());
        return;
    }
    const std::string text = merged_settings_text(stored.value(), file_.unsaved);
    if (text.size() > kMostSettingsBytes) {
        std::fprintf(
            stderr, "boxing: the settings could not be kept: they would be larger than %zu bytes\n",
            kMostSettingsBytes);
        return;
    }
    store_settings_text(text.c_str());
    file_.unsaved.clear();
}
