#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How the installer session's UI handler treats each kind of installer message (the high byte
// of the message type): whether it shows a box, with which prefix of the engine message table
// and which icon, what it answers without a box (always, or in a silent run), and whether the
// text is kept as the last fatal-or-error text.

enum class BoxIcon : std::uint32_t {
    kNone = 0,
    kHand = 0x10,         // MB_ICONHAND
    kQuestion = 0x20,     // MB_ICONQUESTION
    kExclamation = 0x30,  // MB_ICONEXCLAMATION
};

enum class HandlerAction {
    kAnswer,       // no box: the answer below
    kBox,          // a box unless silent; silent: the answer below
    kActionStart,  // the action text changes; answer 1
    kActionData,   // the action text and position change; answer 1
    kProgress,     // a progress message; answer 1
};

struct InstallerMessageRule {
    HandlerAction action = HandlerAction::kAnswer;
    int prefix_line = 0;  // line of the engine message table; 0: the text alone
    BoxIcon icon = BoxIcon::kNone;
    int answer = 0;
    bool remember = false;  // kept as the last fatal-or-error text
};

// The rule of a message kind (0x00 fatal exit to 0x0E show dialog; any other kind: answer 0).
const InstallerMessageRule& RuleOfMessageKind(std::uint32_t kind);

// The kind of an installer message type: its high byte.
inline std::uint32_t MessageKindOf(std::uint32_t type) {
    return type >> 24;
}

// The message box flags: the installer's requested buttons and icon (the low 24 bits of the
// type) with the rule's icon added.
std::uint32_t BoxFlagsOf(std::uint32_t type, BoxIcon icon);

// The text of a box: the prefix, two carriage returns and the message; the message alone
// without a prefix.
std::string BoxTextOf(std::string_view prefix, std::string_view message);

// Message kinds of the external UI filter: every kind from fatal exit to show dialog except
// files in use.
inline constexpr std::uint32_t kInstallerMessageFilter = 0x7FDF;
// The installer's own UI: none, with source resolution only.
inline constexpr int kInstallerInternalUi = 0x102;
// The answer that cancels the installation (IDCANCEL).
inline constexpr int kCancelAnswer = 2;
