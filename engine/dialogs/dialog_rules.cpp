#include "dialog_rules.h"

#include <vector>

#include "comma_text.h"
#include "dialog_runtime.h"

namespace {

// The text up to the separator, removed from `text` together with the separator; empty (and
// `text` unchanged) when the separator is missing.
std::string Cut(std::string_view& text, std::string_view separator) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return {};
    std::string part(text.substr(0, at));
    text.remove_prefix(at + separator.size());
    return part;
}

// Assigning these properties changes what the control shows as the user's input; the control
// reports it with the event a user's change raises, so the handler writes the variable back.
struct AssignmentEvent {
    ControlKind kind;
    std::string_view property;
    ControlEvent event;
};
constexpr AssignmentEvent kAssignmentEvents[] = {
    {ControlKind::kEdit, "Text", ControlEvent::kChange},
    {ControlKind::kMaskEdit, "Text", ControlEvent::kChange},
    {ControlKind::kMemo, "Lines", ControlEvent::kChange},
    {ControlKind::kRichEdit, "Lines", ControlEvent::kChange},
    {ControlKind::kRzCheckBox, "Checked", ControlEvent::kClick},
    {ControlKind::kRzRadioButton, "Checked", ControlEvent::kClick},
    {ControlKind::kTrackBar, "Position", ControlEvent::kChange},
};

void RaiseAssignmentEvent(DialogControl& control, std::string_view property) {
    for (const AssignmentEvent& row : kAssignmentEvents) {
        if (control.Is(row.kind) && control.Find(property) == control.Find(row.property)) {
            control.Raise(row.event);
            return;
        }
    }
}

// A value with a "." names a control and one of its properties: that property's text, or empty
// when the control or the property does not exist. Other values stand for themselves.
std::string Resolve(const TPoolTemplate& dialog, const std::string& value) {
    const std::size_t dot = value.find('.');
    if (dot == std::string::npos) return value;
    const DialogControl* control = dialog.FindComponent(std::string_view(value).substr(0, dot));
    if (control == nullptr) return {};
    return control->PropertyText(std::string_view(value).substr(dot + 1)).value_or("");
}

}  // namespace

DialogRule ParseDialogRule(std::string_view line) {
    DialogRule rule;
    std::string_view rest = line.substr(line.size() < 4 ? line.size() : 4);
    rule.differs = rest.find(" <> ") != std::string_view::npos;
    rule.control = Cut(rest, ".");
    rule.property = Cut(rest, rule.differs ? " <> " : " = ");
    rule.value = Cut(rest, ")  THEN  ");
    rule.target = Cut(rest, ".");
    rule.target_property = Cut(rest, " := ");
    rule.assigned = Cut(rest, ";");
    return rule;
}

void DialogRuntime::EvaluateDialogRules(TPoolTemplate& dialog) {
    if (dialog.evaluating_rules) return;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{dialog.evaluating_rules};
    dialog.evaluating_rules = true;

    for (const std::string& line : FromCommaText(dialog.rules)) {
        const DialogRule rule = ParseDialogRule(line);
        const std::string expected = Resolve(dialog, rule.value);
        const DialogControl* tested = dialog.FindComponent(rule.control);
        const std::string current =
            tested != nullptr ? tested->PropertyText(rule.property).value_or("") : std::string();
        if ((current == expected) == rule.differs) continue;

        const std::string assigned = Resolve(dialog, rule.assigned);
        DialogControl* target = dialog.FindComponent(rule.target);
        if (target == nullptr) continue;
        const std::optional<std::string> before = target->PropertyText(rule.target_property);
        if (before && *before == assigned) continue;
        if (!target->SetPropertyText(rule.target_property, assigned)) continue;
        RaiseAssignmentEvent(*target, rule.target_property);
    }
}
