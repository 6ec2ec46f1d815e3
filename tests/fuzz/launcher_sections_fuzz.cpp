// Fuzz target over what the launcher reads from its own program file: the section table, the
// settings text with its look-ups, and the file records of the file sections.
//
// The input is opened twice: as a whole program file (headers and checks as they come, which
// mutations rarely keep valid), and cut at each byte 0xFF into section payloads that are packed
// with correct checks (the first byte of each part its type, the first part's type forced to the
// settings 'V'), so that the readers behind the checks see the bytes too.
//
// Built as a libFuzzer program with QOR_LIBFUZZER, otherwise run by fuzz_driver over the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "file_record.h"
#include "packager.h"
#include "section_container.h"
#include "settings.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::string_view kSettingNames[] = {"jars", "mx", "minver", "jvm", "x", ""};

// Reads every section of an opened table the way the launcher does.
void ReadSections(const unsigned char* view, const pantrix::SectionTable& table) {
    for (int i = 0; i < table.count; ++i) {
        const pantrix::SectionEntry& section = table[i];
        if (section.type == 'V') {
            const pantrix::CountedBuffer text = pantrix::SettingsTextCopy(view, section);
            const char* const chars = text.empty() ? "" : text.get();
            const std::string_view settings(chars, std::strlen(chars));
            for (const std::string_view name : kSettingNames) {
                const auto value = pantrix::SettingLookup(settings, name);
                if (value) Check(value->data() >= settings.data() &&
                                 value->data() + value->size() <= settings.data() + settings.size());
            }
        } else if (section.type == 'F' || section.type == 'B' || section.type == 'J') {
            const pantrix::CountedBuffer record = pantrix::Unscramble(view, section);
            pantrix::FileRecord file;
            if (pantrix::ParseFileRecord(record.bytes(), record.size(), &file) ==
                pantrix::FileRecordStatus::kGood) {
                Check(std::strlen(file.path) < pantrix::kMaxRecordPath);
                Check(file.content >= record.bytes() &&
                      file.content + file.length <= record.bytes() + record.size());
            }
        }
    }
    (void)pantrix::ZOffsetsText(table);
}

void Open(const unsigned char* view, std::size_t length, std::int32_t count) {
    const pantrix::SectionExpectations expect{count, static_cast<std::int32_t>(length), "Fuzz.exe"};
    pantrix::SectionTable table;
    pantrix::LaunchError error;
    if (pantrix::OpenSectionTable(view, length, expect, &table, &error)) {
        Check(table.count == count);
        ReadSections(view, table);
    } else {
        Check(error.failed());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As a program file: the count of sections is taken from the first byte.
    Open(data, size, size > 0 ? data[0] % 8 : 0);

    pantrix_pack::Bytes image(64, 0);
    std::int32_t count = 0;
    std::size_t start = 0;
    while (start <= size && count < 16) {
        std::size_t cut = start;
        while (cut < size && data[cut] != 0xFF) ++cut;
        if (cut > start) {
            const char type = count == 0 ? 'V' : static_cast<char>(data[start]);
            pantrix_pack::AppendSection(&image, type,
                                        pantrix_pack::Bytes(data + start + 1, data + cut));
            ++count;
        }
        start = cut + 1;
    }
    Open(image.data(), image.size(), count);
    return 0;
}
