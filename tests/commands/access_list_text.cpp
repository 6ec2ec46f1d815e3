/*
 * Turns an object's discretionary access list into text. AccessListText reads the list with
 * GetNamedSecurityInfoA and walks its entries with GetAce. EntryText formats each allowed or
 * denied entry from its SID string, its mask in hexadecimal and the names FlagText gives its
 * flags.
 */
#include "access_list_text.h"

#include <sddl.h>

#include <cstdio>

namespace {

struct FlagName {
    BYTE flag;
    const char* name;
};
// Names are joined in this table's order, so flags OBJECT_INHERIT_ACE and INHERITED_ACE together
// give "OI|ID".
constexpr FlagName kFlagNames[] = {
    {OBJECT_INHERIT_ACE, "OI"}, {CONTAINER_INHERIT_ACE, "CI"}, {NO_PROPAGATE_INHERIT_ACE, "NP"},
    {INHERIT_ONLY_ACE, "IO"},   {INHERITED_ACE, "ID"},
};

std::string FlagText(BYTE flags) {
    std::string text;
    for (const FlagName& flag : kFlagNames) {
        if ((flags & flag.flag) == 0) continue;
        if (!text.empty()) text += "|";
        text += flag.name;
    }
    return text.empty() ? "-" : text;
}

std::string EntryText(const ACE_HEADER* header) {
    // Allowed and denied entries share their layout: header, mask, SID.
    const auto* entry = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
    std::string text;
    if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
        text = "deny ";
    } else if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
        return "type " + std::to_string(header->AceType) + "\n";
    }
    char* sid = nullptr;
    // ConvertSidToStringSidA allocates the SID string, which is freed with LocalFree once it has
    // been copied into text.
    if (!ConvertSidToStringSidA(const_cast<DWORD*>(&entry->SidStart), &sid)) return "<bad SID>\n";
    char mask[16];
    std::snprintf(mask, sizeof mask, "0x%lX", static_cast<unsigned long>(entry->Mask));
    text += std::string(sid) + " " + mask + " " + FlagText(header->AceFlags) + "\n";
    LocalFree(sid);
    return text;
}

}  // namespace

std::string AccessListText(const std::string& name, SE_OBJECT_TYPE type) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD result = GetNamedSecurityInfoA(name.c_str(), type, DACL_SECURITY_INFORMATION,
                                               nullptr, nullptr, &dacl, nullptr, &descriptor);
    if (result != ERROR_SUCCESS) return "<error " + std::to_string(result) + ">";
    std::string text;
    if (!dacl) {
        text = "none";
    } else if (dacl->AceCount == 0) {
        text = "empty";
    } else {
        for (DWORD index = 0; index < dacl->AceCount; ++index) {
            void* entry = nullptr;
            text += GetAce(dacl, index, &entry) ? EntryText(static_cast<ACE_HEADER*>(entry))
                                                : "<no entry>\n";
        }
    }
    // dacl points into the descriptor's memory, so the descriptor is freed only after every entry
    // has been read.
    LocalFree(descriptor);
    return text;
}
