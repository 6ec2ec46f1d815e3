#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The edits the installer session makes to the setup's installer database before the
// transaction, as texts and numbers: the Property table queries, the platform of the package
// template, the 64-bit bit of the component attributes and the word count.

// A recorded value as it goes into the Property table: newline-decoded, each "'" replaced by
// "$QUOTE$" (the query quotes values with "'").
std::string PropertyTableValue(std::string_view recorded_value);

// INSERT INTO `Property` ... and UPDATE `Property` ... for one pair, the value as given.
// The insert fails harmlessly when the row exists; the update then sets it.
std::string PropertyInsertQuery(std::string_view name, std::string_view value);
std::string PropertyUpdateQuery(std::string_view name, std::string_view value);

// The query that gives the Component table's identities new values, and the one of its
// attributes.
inline constexpr std::string_view kComponentIdQuery = "SELECT `ComponentId` FROM `Component`";
inline constexpr std::string_view kComponentAttributesQuery =
    "SELECT `Attributes` FROM `Component`";

// Summary information properties and their types.
inline constexpr unsigned kSummaryTemplate = 7;    // PID_TEMPLATE
inline constexpr unsigned kSummaryRevision = 9;    // PID_REVNUMBER
inline constexpr unsigned kSummaryWordCount = 15;  // PID_WORDCOUNT
inline constexpr unsigned kSummaryText = 30;       // VT_LPSTR
inline constexpr unsigned kSummaryInteger = 3;     // VT_I4

// The platform part of the template for the setup's platform: "Intel" for "Win32", "Intel64"
// for "ia64", "x64" for "x64".
std::string_view TemplatePlatformOf(std::string_view setup_platform);

// The template (platform, ";", languages) rewritten for the setup's platform. A template
// without ";" is all platform and no languages.
struct TemplateRewrite {
    std::string text;
    bool platform_changed = false;
};
TemplateRewrite RewriteTemplate(std::string_view summary_template, std::string_view setup_platform);

// A component's attributes after the platform changed: the 64-bit bit (0x100) cleared for
// "Win32", set for the other platforms.
std::int32_t ComponentAttributesFor(std::int32_t attributes, std::string_view setup_platform);

// The word count written back: the value read with the bit of compressed files (8) added, so a
// package whose files lie in a cabinet keeps that bit. 8 when nothing could be read.
std::int32_t WordCountWithCompressedFiles(std::int32_t word_count_read);
