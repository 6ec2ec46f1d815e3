/*
 * Carries out the three share and access-control commands as branches over the run's ServerAccess.
 * Each branch reads its parameters through the command-parameter helpers and checks what it can on
 * its own. It then either hands a request to run.server or writes a diagnostic line through
 * run.server.Log. Every branch returns kContinue, so a refusal or failure never reaches the
 * script. Create Share holds the redirection guard for its whole call, and Set Access Control
 * holds both the redirection and registry-view guards, so parameter reading and the system calls
 * see the same setting.
 */
#include "server_commands.h"

#include <optional>
#include <string>
#include <utility>

#include "access_plan.h"
#include "command_parameters.h"
#include "registry_access.h"
#include "server_access.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;

// A parameter at position `number`, read with the store's truth rule; the access-control flags are
// all read this way.
bool Flag(RunContext& run, const Statement& statement, int number) {
    return VariableStore::Truth(Parameter(run, statement, number));
}

BranchOutcome CreateShare(RunContext& run, const Statement& statement) {
    // The guard lives until the branch returns, so the normalising below and the CreateShare call
    // run under the redirection that the platform setting chooses.
    const auto guard = run.platform.GuardRedirection(run.session.platform_mode);
    // The split comes before PathNormalise, so the folder and the server are normalised
    // separately; by the header's rule an absent server part means this computer.
    const auto [folder, server] = SplitAtBar(Parameter(run, statement, 1));
    ShareRequest request;
    request.path = run.store.PathNormalise(folder);
    request.server = run.store.PathNormalise(server);
    request.name = TranslatedPath(run, statement, 2, 1);
    request.remark = TranslatedPath(run, statement, 3, 2);
    // A text too long for the share functions gives a reason here; nothing is created and the
    // script goes on.
    if (const std::optional<std::string> fault = ShareRequestFault(request)) {
        run.server.Log("Create Share of \"" + request.name + "\" refused: " + *fault);
        return kContinue;
    }
    run.server.CreateShare(request);
    return kContinue;
}

BranchOutcome DeleteShare(RunContext& run, const Statement& statement) {
    // Unlike Create Share, the whole parameter is expanded and translated first and only then
    // split, so a "|" that comes from a variable or a translation does separate name and server.
    const std::string text =
        Translated(run, run.store.Expand(Parameter(run, statement, 1)), statement.Id, 1);
    const auto [name, server] = SplitAtBar(text);
    // ServerAccess takes the server first and the name second, the reverse of the split's order.
    run.server.DeleteShare(run.store.PathNormalise(server), run.store.PathNormalise(name));
    return kContinue;
}

BranchOutcome SetAccessControl(RunContext& run, const Statement& statement) {
    // Both guards stay held while the access list is read and written, so a registry key is
    // handled in the view that the platform setting chooses.
    const auto redirection = run.platform.GuardRedirection(run.session.platform_mode);
    const auto view = run.registry.GuardView(run.session.platform_mode);
    // Not const: a registry key's name is replaced below by its security form.
    std::string object = TranslatedPath(run, statement, 1, 1);
    const std::string account = TranslatedPath(run, statement, 6, 2);
    AccessControlChoice choice;
    // The account flags start at parameter 2, one per slot of choice.accounts; the header's layout
    // puts them at 2 to 5, leaving 6 for the account name read above.
    for (std::size_t index = 0; index < choice.accounts.size(); ++index) {
        choice.accounts[index] = Flag(run, statement, 2 + static_cast<int>(index));
    }
    choice.read = Flag(run, statement, 7);
    choice.full = Flag(run, statement, 8);
    choice.grant = Flag(run, statement, 9);
    choice.reset = Flag(run, statement, 10);
    choice.remove = Flag(run, statement, 11);
    // The object-kind flags start at parameter 12, one per slot of choice.kinds (file, share,
    // registry key, service, printer in the header's layout).
    for (std::size_t index = 0; index < choice.kinds.size(); ++index) {
        choice.kinds[index] = Flag(run, statement, 12 + static_cast<int>(index));
    }
    // Planning comes before the refusals below; their order only decides which diagnostic line is
    // written.
    const AccessPlan plan = PlanAccessSteps(choice);
    if (object.empty()) {
        run.server.Log("Set Access Control refused: the object name is empty");
        return kContinue;
    }
    if (!plan.kind) {
        run.server.Log("Set Access Control of \"" + object +
                       "\" changed nothing: it selects no kind of object");
        return kContinue;
    }
    if (*plan.kind == SecurityObjectKind::kRegistryKey) {
        // Turns a root-prefixed key path into the security form; an unknown root or a root alone
        // gives nothing.
        std::optional<std::string> key = RegistrySecurityName(object);
        if (!key) {
            run.server.Log("Set Access Control refused: \"" + object +
                           "\" names no key below HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, "
                           "HKEY_LOCAL_MACHINE, HKEY_USERS or HKEY_CURRENT_CONFIG");
            return kContinue;
        }
        object = std::move(*key);
    }
    // Reads, changes and writes the access list through run.server, for the account name of
    // parameter 6.
    ApplyAccessSteps(plan, object, account, run.server);
    return kContinue;
}

}  // namespace

std::vector<NamedBranch> ServerAccessCommandBranches() {
    return {
        {"Create Share", CreateShare},
        {"Delete Share", DeleteShare},
        {"Set Access Control", SetAccessControl},
    };
}
