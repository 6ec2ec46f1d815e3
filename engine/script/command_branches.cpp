/*
 * Builds the command branches as a vector with one slot per command-table row. Each family's list
 * fills the slots by command name, and look-ups find a slot by the row's address. Set resolves the
 * name through FindCommand and stores the branch at that row's position. Find turns a row back
 * into its position, so the plug-in row and any row outside the table get no branch.
 * BuiltCommandBranches goes through the families in a fixed order, and a later Set for the same
 * command replaces the earlier branch. Set's result is ignored there, so a name that is not a
 * table row is dropped without notice.
 */
#include "command_branches.h"

#include <functional>
#include <utility>

#include "component_commands.h"
#include "conditions.h"
#include "dialog_commands.h"
#include "dotnet_tool_commands.h"
#include "ending_commands.h"
#include "file_commands.h"
#include "setup_instance_commands.h"
#include "file_tree_commands.h"
#include "install_record_commands.h"
#include "installer_commands.h"
#include "media_commands.h"
#include "message_box_command.h"
#include "process_commands.h"
#include "program_commands.h"
#include "registry_commands.h"
#include "scheduled_task_commands.h"
#include "server_commands.h"
#include "system_query_commands.h"
#include "tray_commands.h"
#include "variable_commands.h"
#include "web_server_commands.h"

namespace {

// The position of a row in the command table, or -1 for a row that is not in it (the plug-in
// row).
std::ptrdiff_t RowPosition(const CommandRow& row) {
    const std::span<const CommandRow> table = CommandTable();
    // std::less gives a total order over any pointers, which the built-in operators do not promise
    // for pointers outside one array. That is what lets the plug-in row be tested against the
    // table's range.
    const std::less<const CommandRow*> before;
    if (before(&row, table.data()) || !before(&row, table.data() + table.size())) return -1;
    return &row - table.data();
}

BranchOutcome EvaluateExpressionBranch(RunContext& run, const Statement& statement) {
    // The expression's value reaches the store inside RunEvaluateExpression. This branch itself
    // always returns kContinue.
    RunEvaluateExpression(run.script, statement, run.store);
    return BranchOutcome::kContinue;
}

}  // namespace

CommandBranches::CommandBranches() : by_row_(CommandTable().size()) {}

bool CommandBranches::Set(std::string_view command, CommandBranch branch) {
    const CommandRow* row = FindCommand(command);
    // Block rows are refused because the runner moves the statement pointer for them itself.
    // Plug-in names are not table rows, so FindCommand already returns null for them.
    if (!row || row->kind == CommandKind::kBlock) return false;
    by_row_[static_cast<std::size_t>(RowPosition(*row))] = std::move(branch);
    return true;
}

const CommandBranch* CommandBranches::Find(const CommandRow& row) const {
    const std::ptrdiff_t position = RowPosition(row);
    if (position < 0) return nullptr;
    const CommandBranch& branch = by_row_[static_cast<std::size_t>(position)];
    return branch ? &branch : nullptr;
}

CommandBranches BuiltCommandBranches() {
    CommandBranches branches;
    branches.Set("Evaluate Expression", EvaluateExpressionBranch);
    for (auto family : {VariableCommandBranches, ComponentCommandBranches}) {
        for (NamedBranch& named : family()) branches.Set(named.command, std::move(named.branch));
    }
    for (NamedBranch& named : SetupInstanceCommandBranches()) {
        branches.Set(named.command, std::move(named.branch));
    }
    for (NamedBranch& named : FileCommandBranches()) {
        branches.Set(named.command, std::move(named.branch));
    }
    for (NamedBranch& named : RegistryCommandBranches()) {
        branches.Set(named.command, std::move(named.branch));
    }
    for (NamedBranch& named : FileTreeCommandBranches()) {
        branches.Set(named.command, std::move(named.branch));
    }
    for (NamedBranch& named : InstallRecordCommandBranches()) {
        branches.Set(named.command, std::move(named.branch));
    }
    for (NamedBranch& named : InstallerCommandBranches()) {
        branches.Set(named.command, std::move(named.branch));
    }
    for (NamedBranch& named : DialogCommandBranches()) {
        branches.Set(named.command, std::move(named.branch));
    }
    for (auto family : {MessageBoxCommandBranches, EndingCommandBranches, MediaCommandBranches,
                        ScheduledTaskCommandBranches, ProgramCommandBranches,
                        ServerAccessCommandBranches, ProcessCommandBranches,
                        SystemQueryCommandBranches, WebServerCommandBranches,
                        DotNetToolCommandBranches, TrayCommandBranches}) {
        for (NamedBranch& named : family()) branches.Set(named.command, std::move(named.branch));
    }
    return branches;
}
