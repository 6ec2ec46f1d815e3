/*
 * Builds the texts and numbers for the installer database edits. Recorded values are decoded and
 * quoted for the Property table queries, and the template's platform is rewritten from the setup
 * platform. Component attributes and the word count get their bits set or cleared.
 */
#include "database_edits.h"

#include "variable_store.h"

namespace {

constexpr std::int32_t k64BitComponent = 0x100;  // msidbComponentAttributes64bit
constexpr std::int32_t kCompressedFiles = 8;     // msidbSumInfoSourceTypeCompressed

}  // namespace

std::string PropertyTableValue(std::string_view recorded_value) {
    const std::string decoded = VariableStore::NewlineDecode(recorded_value);
    std::string value;
    value.reserve(decoded.size());
    for (const char c : decoded) {
        // Example: it's becomes it$QUOTE$s, so the quoted query value stays one literal.
        if (c == '\'') {
            value += "$QUOTE$";
        } else {
            value += c;
        }
    }
    return value;
}

std::string PropertyInsertQuery(std::string_view name, std::string_view value) {
    std::string query = "INSERT INTO `Property` ( `Property` , `Value` ) VALUES ( '";
    query.append(name).append("' , '").append(value).append("' )");
    return query;
}

std::string PropertyUpdateQuery(std::string_view name, std::string_view value) {
    std::string query = "UPDATE `Property` SET `Value`='";
    query.append(value).append("' WHERE `Property`='").append(name).append("'");
    return query;
}

std::string_view TemplatePlatformOf(std::string_view setup_platform) {
    if (setup_platform == "ia64") return "Intel64";
    if (setup_platform == "x64") return "x64";
    return "Intel";
}

TemplateRewrite RewriteTemplate(std::string_view summary_template,
                                std::string_view setup_platform) {
    // Without ';', find gives npos and substr takes the whole text as the platform.
    const std::size_t semicolon = summary_template.find(';');
    const std::string_view platform = summary_template.substr(0, semicolon);
    const std::string_view languages = semicolon == std::string_view::npos
                                           ? std::string_view()
                                           : summary_template.substr(semicolon + 1);
    const std::string_view target = TemplatePlatformOf(setup_platform);
    TemplateRewrite rewrite;
    // Example: "Intel;1033" for x64 gives "x64;1033" with platform_changed true; "Intel" for Win32
    // gives "Intel;" and false.
    rewrite.platform_changed = platform != target;
    rewrite.text.append(target).append(";").append(languages);
    return rewrite;
}

std::int32_t ComponentAttributesFor(std::int32_t attributes, std::string_view setup_platform) {
    // Only the exact text Win32 clears the bit; any other platform text sets it, so 0x10 becomes
    // 0x110.
    if (setup_platform == "Win32") return attributes & ~k64BitComponent;
    return attributes | k64BitComponent;
}

std::int32_t WordCountWithCompressedFiles(std::int32_t word_count_read) {
    // Example: a read value of 2 becomes 10.
    return word_count_read | kCompressedFiles;
}
