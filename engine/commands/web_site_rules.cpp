/*
 * Helpers for the web-server commands that work on the administration objects. They build a site's
 * virtual-folder path and find the first unused site number. AnonymousUserName reads the server's
 * default anonymous account by creating a temporary site and removing it again; it is the only
 * helper that changes server state, and it relies on NextFreeSiteNumber and WebValueText. The rest
 * turn property values into text, parse and merge MIME lists, and map installer choices to an
 * AppCreate2 argument or a framework folder.
 */
#include "web_site_rules.h"

#include <algorithm>

#include "ascii_case.h"
#include "path_parts.h"

std::string VirtualFolderPath(std::string_view name) {
    return name.empty() ? std::string("Root") : "Root/" + std::string(name);
}

std::optional<std::int32_t> NextFreeSiteNumber(WebObject& service) {
    // Numbers are probed in ascending order, so a gap left by a deleted site is reused before any
    // higher number.
    for (std::int32_t number = 1; number <= kSiteNumberTries; ++number) {
        if (!service.GetChild(kSiteClass, std::to_string(number))) return number;
    }
    return std::nullopt;
}

std::string AnonymousUserName(WebAdministration& web) {
    const std::unique_ptr<WebObject> service = web.OpenWebService();
    if (!service) return {};
    const std::optional<std::int32_t> number = NextFreeSiteNumber(*service);
    if (!number) {
        // The limit is printed as kSiteNumberTries + 1 because every number up to and including
        // kSiteNumberTries was tried.
        web.Log("no free site number below " + std::to_string(kSiteNumberTries + 1) +
                " for the temporary site");
        return {};
    }
    const std::string name = std::to_string(*number);
    std::optional<WebValue> value;
    {
        const std::unique_ptr<WebObject> site = service->Create(kSiteClass, name);
        if (!site) return {};
        if (site->SetInfo()) value = site->Get("AnonymousUserName");
    }
    if (!service->Delete(kSiteClass, name)) {
        web.Log("the temporary site " + name + " could not be deleted again");
    }
    if (!value) return {};
    // A list value has no text, so it gives the empty string, the same as a failure.
    return WebValueText(*value).value_or(std::string());
}

std::optional<std::string> WebValueText(const WebValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
    if (const auto* truth = std::get_if<bool>(&value)) {
        return std::string(*truth ? "True" : "False");
    }
    return std::nullopt;
}

std::vector<MimeMapping> ParseMimeList(std::string_view text) {
    std::vector<MimeMapping> mappings;
    std::size_t start = 0;
    // Using <= lets the text after the last comma be read as an entry. For example "a=x,,b" gives
    // {a,x} and {b,""}; the empty middle entry is skipped, and an empty text gives no mappings.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view entry = text.substr(start, comma - start);
        const std::size_t equals = entry.find('=');
        MimeMapping mapping{std::string(entry.substr(0, equals)), {}};
        // Only the first "=" splits the entry, so the type keeps any later "=" characters. No
        // spaces are trimmed.
        if (equals != std::string_view::npos) mapping.type = std::string(entry.substr(equals + 1));
        if (!mapping.extension.empty()) mappings.push_back(std::move(mapping));
        start = comma + 1;
    }
    return mappings;
}

void MergeMimeMapping(std::vector<MimeMapping>& list, const MimeMapping& mapping) {
    const auto same = std::find_if(list.begin(), list.end(), [&mapping](const MimeMapping& entry) {
        return EqualsIgnoringAsciiCase(entry.extension, mapping.extension);
    });
    // Only the first matching entry is replaced, and it takes the new mapping's extension spelling
    // as well as its type.
    if (same != list.end()) {
        *same = mapping;
    } else {
        list.push_back(mapping);
    }
}

std::int32_t AppCreateMode(std::int32_t mode) {
    switch (mode) {
        case 1:
            return 0;
        case 3:
            return 1;
        default:
            return mode;
    }
}

std::optional<std::string> FrameworkFolder(std::string_view choice) {
    if (choice == "1") return std::string("v1.1.4322");
    if (choice == "2") return std::string("v2.0.50727");
    // Any other choice must pass IsRelativeInside and contain neither kind of slash, so it names
    // one folder rather than a path.
    const bool plain = IsRelativeInside(choice) && choice != "." &&
                       choice.find_first_of("\\/") == std::string_view::npos;
    if (!plain) return std::nullopt;
    return std::string(choice);
}
