/*
 * Classifies each script statement for the runner. A plan records whether the statement is
 * enabled, which runner role it has when its command is one of the block or dialog commands the
 * runner handles itself, which command branch serves it, and whether it is quiet. The runner
 * relies on the quiet flag to skip recomputing translations and UNINSTALLLINK. PlanStatements
 * builds one plan per statement in statement order, so a plan's index matches its statement's.
 */
#include "statement_plan.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace {

using R = StatementRole;

// The statements the runner handles itself, by exact command name.
constexpr std::array<std::pair<std::string_view, StatementRole>, 9> kRunnerRoles = {{
    {"If", R::kIf},
    {"Else If", R::kElseIf},
    {"Else", R::kElse},
    {"End", R::kEnd},
    {"Wizard Loop", R::kWizardLoop},
    {"Label", R::kLabel},
    {"GoTo Label", R::kGoToLabel},
    {"Display Dialog", R::kDisplayDialog},
    {"Ignore", R::kIgnore},
}};

// Families whose commands never change files or the registry, or end the run when they do (the
// resume entry of Reboot and Resume).
constexpr std::array<CommandFamily, 7> kQuietFamilies = {
    CommandFamily::kNothing,       CommandFamily::kRunner,
    CommandFamily::kConditions,    CommandFamily::kVariables,
    CommandFamily::kSystemQueries, CommandFamily::kMessages,
    CommandFamily::kMessageBoxAndEndings,
};

StatementPlan Plan(const Statement& statement, const CommandLookup& commands,
                   const CommandBranches& branches) {
    StatementPlan plan;
    // Disabled statements still get a plan, marked inactive, so indices stay aligned and scans can
    // skip them.
    plan.active = !statement.Disabled;
    const CommandRow* row = commands.Find(statement.Command);
    // An unknown command returns with only `active` set, so running it does nothing.
    if (!row) return plan;  // unknown: does nothing
    // Plug-in commands get no branch and are never quiet, so the runner re-reads translations and
    // UNINSTALLLINK after them.
    if (row->kind == CommandKind::kPlugin) {
        plan.role = R::kPlugin;
        plan.quiet = false;
        return plan;
    }
    // The match is exact and case-sensitive against the row's name, not the statement's spelling.
    const auto runner = std::find_if(kRunnerRoles.begin(), kRunnerRoles.end(),
                                     [&](const auto& entry) { return entry.first == row->name; });
    if (runner != kRunnerRoles.end()) plan.role = runner->second;
    plan.branch = branches.Find(*row);
    // For example, a command of the Variables family is quiet, while one from a family not listed
    // here, such as a file or registry family, is not.
    plan.quiet = std::find(kQuietFamilies.begin(), kQuietFamilies.end(), row->family) !=
                 kQuietFamilies.end();
    return plan;
}

}  // namespace

std::vector<StatementPlan> PlanStatements(const ScriptImage& script, const CommandLookup& commands,
                                          const CommandBranches& branches) {
    std::vector<StatementPlan> plans;
    plans.reserve(script.Statements.size());
    for (const Statement& statement : script.Statements) {
        plans.push_back(Plan(statement, commands, branches));
    }
    return plans;
}
