// Fuzz target over the message and translation files: the input is cut at each byte 0xFF into
// a message file, a scope list, a key list, a text list and a shared message file. The message
// file is applied, the translation lists are loaded with a language selected, and every look-up
// a statement or a dialog makes is asked: each ends with a text or TranslationIndexError.
//
// Built as a libFuzzer program with QOR_LIBFUZZER, otherwise run by fuzz_driver over the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine_messages.h"
#include "translations.h"

namespace {

// Files in memory for the loader.
class MemoryFiles : public TranslationFiles {
public:
    std::map<std::string, std::string> files;
    FileStamp Stamp(const std::string& path) const override {
        const auto found = files.find(path);
        if (found == files.end()) return {};
        return {true, found->second.size(), 1};
    }
    FileRead Read(const std::string& path, std::uint64_t limit) const override {
        const auto found = files.find(path);
        if (found == files.end()) return {false, {}, "missing"};
        if (found->second.size() > limit) return {false, {}, "too large"};
        return {true, found->second, {}};
    }
};

std::vector<std::string_view> Parts(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t cut; (cut = text.find('\xFF', start)) != std::string_view::npos;) {
        parts.push_back(text.substr(start, cut - start));
        start = cut + 1;
    }
    parts.push_back(text.substr(start));
    parts.resize(5);
    return parts;
}

// One look-up; a list index error is one of its defined outcomes.
template <typename LookUp>
void Ask(LookUp look_up) {
    try {
        look_up();
    } catch (const TranslationIndexError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts =
        Parts(std::string_view(reinterpret_cast<const char*>(data), size));
    MemoryFiles files;
    files.files["S\\translations.Map"] = std::string(parts[1]);
    files.files["S\\Demo.mtx"] = std::string(parts[2]);
    files.files["S\\translations.German"] = std::string(parts[3]);
    if (!parts[4].empty()) files.files["S\\shared.translations.German"] = std::string(parts[4]);

    Translations translations(files);
    translations.SetUserLanguageName("German");
    translations.ApplyMessageText(parts[0]);
    if (!translations.LoadTranslations("S\\", "Demo", "German").ok) std::abort();
    for (int line = 0; line <= static_cast<int>(kMessageBlockLines) + 1; ++line) {
        (void)translations.MessageLine(line);
    }
    for (int code = -1; code <= 34; ++code) (void)translations.DownloadStatusText(code);

    // Look-ups by the lines of the key list themselves, and by names that are not in it.
    const std::vector<std::string> keys = SplitTextLines(parts[2]);
    const std::vector<std::string> scopes = SplitTextLines(parts[1]);
    for (std::size_t i = 0; i < keys.size() && i < 64; ++i) {
        for (int number = 0; number <= 3; ++number) {
            Ask([&] { (void)translations.TranslateParameter("text", keys[i], number); });
        }
        const std::string scope = i < scopes.size() ? scopes[i] : "";
        Ask([&] { (void)translations.TranslateControlText(scope, keys[i], "template"); });
    }
    Ask([&] { (void)translations.TranslateParameter("text", "{NO-SUCH-ID}", 1); });
    Ask([&] { (void)translations.TranslateControlText("none.dfm", "None", "template"); });
    return 0;
}
