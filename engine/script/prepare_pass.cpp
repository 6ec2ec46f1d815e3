/*
 * Checks a whole script before it runs and returns the first rejection, or a success message.
 * PreparePass resets the store to the fixed compilation names and checks block balance and label
 * placement. It then collects labels, declares persistent variables, runs the per-statement checks
 * in script order, and finally checks the contents of wizard loops. Each stage runs only after the
 * previous one accepted. Command-table rows are looked up once per statement in the constructor
 * and shared by every stage through Row, and the label set must be filled before the statement
 * checks because kLabelExists reads it.
 */
#include "prepare_pass.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "prepare_checks.h"
#include "source_tags.h"

namespace {

using C = PrepareCheckKind;

// The names the prepare pass declares empty before it checks anything.
constexpr std::array<std::string_view, 50> kCompilationNames = {
    "ZONDLOGO",     "TIME",        "DATE",         "NEWINSTANCE",    "SELECTED",
    "WINDOWHANDLE", "EXEDIR",      "EXEFILE",      "UNINSTALLLINK",  "ABORT",
    "SILENT",       "LOGGED",      "CMDLINE",      "REBOOTNOW",      "SFXPATH",
    "SFXFILE",      "LASTERROR",   "PROGRESSMODE", "PROGRESSTEXT",   "PROGRESS",
    "LICENSE",      "USERNAME",    "USERCOMPANY",  "REBOOTCOMPUTER", "RUNAPP",
    "WIZARD",       "VERSION",     "TARGETDIR",    "STARTMENU",      "ADVERTISE",
    "ALLUSERS",     "COMPLETE",    "MINIMUM",      "PERSONALIZED",   "MODIFY",
    "REPAIR",       "REMOVE",      "DATADIR",      "PRODUCTCODE",    "REVISIONCODE",
    "ROOTDIR",      "MAINTENANCE", "NEWLINE",      "NEEDSUPGRADE",   "TITLE",
    "COMPANY",      "TEMPDIR",     "SUPPORTDIR",   "MSIFILE",        "LANGUAGE",
};

// What may stand between a Wizard Loop and its End, besides disabled statements.
constexpr std::array<std::string_view, 3> kWizardContents = {"Display Dialog", "Comment", "Ignore"};

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

PrepareResult Fail(std::int32_t index, std::string message) {
    return {index, std::move(message)};
}

class PreparePass {
  public:
    // Builds rows_ in the order of script.Statements, so Row's position arithmetic holds only
    // while that vector is unchanged; the pass keeps references to its arguments and must not
    // outlive them.
    PreparePass(const ScriptImage& script, const CommandLookup& commands, VariableStore& store)
        : script_(script), commands_(commands), store_(store) {
        rows_.reserve(script.Statements.size());
        for (const Statement& statement : script.Statements) {
            rows_.push_back(commands.Find(statement.Command));
        }
    }

    PrepareResult Run() {
        // Clearing first drops whatever earlier use left in the store, so definition checks see
        // only what this pass declares.
        store_.Clear();
        for (std::string_view name : kCompilationNames) store_.Declare(name, "", kTagCompilation);
        PrepareResult result = CheckNesting();
        if (result.Accepted()) result = CollectLabels();
        if (!result.Accepted()) return result;
        // Persistent names are declared before any statement is checked, so a use ahead of its Set
        // Variable still passes; other declarations count only from their own statement on.
        DeclarePersistentNames();
        result = CheckStatements();
        if (result.Accepted()) result = CheckWizardLoops();
        // Only an accepted result gets the success text; a rejection keeps its own index and
        // message.
        if (result.Accepted()) result.message = kPrepareSuccess;
        return result;
    }

  private:
    // The row of a statement of the script, looked up once for the whole pass.
    const CommandRow* Row(const Statement& statement) const {
        // The statement must be an element of script_.Statements: its offset from data() indexes
        // rows_.
        return rows_[static_cast<std::size_t>(&statement - script_.Statements.data())];
    }

    // The check of a kind in a statement's row, or null when its row has none.
    const PrepareCheck* RowCheck(const Statement& statement, PrepareCheckKind kind) const {
        const CommandRow* row = Row(statement);
        if (!row) return nullptr;
        for (const PrepareCheck& check : row->Checks()) {
            if (check.kind == kind) return &check;
        }
        return nullptr;
    }
    bool Has(const Statement& statement, PrepareCheckKind kind) const {
        return RowCheck(statement, kind) != nullptr;
    }

    PrepareResult CheckNesting() const {
        // Depth is openers minus closers so far and only matters for labels, where any nonzero
        // value fails; balance is decided by the totals, so depth may dip below zero without a
        // rejection of its own.
        std::int64_t depth = 0;
        std::int64_t openers = 0;
        std::int64_t closers = 0;
        for (const Statement& statement : script_.Statements) {
            if (statement.Disabled) continue;
            if (Has(statement, C::kOpener)) {
                ++depth;
                ++openers;
            }
            if (Has(statement, C::kCloser)) {
                --depth;
                ++closers;
            }
            // Tested after this statement's own opener or closer is counted, so a label statement
            // inside any open block fails with its own index.
            if (Has(statement, C::kOutsideBlocks) && depth != 0) {
                return Fail(statement.Index, std::string(kPrepareLabelNested));
            }
        }
        // Unbalanced totals report kPrepareUnbalancedIndex rather than a statement: three openers
        // and two closers give "Insufficient END statements".
        if (openers > closers) {
            return Fail(kPrepareUnbalancedIndex, std::string(kPrepareInsufficientEnd));
        }
        if (openers < closers)
            return Fail(kPrepareUnbalancedIndex, std::string(kPrepareTooManyEnd));
        return {};
    }

    PrepareResult CollectLabels() {
        // Disabled statements are included, so a disabled label still claims its name. Clashes are
        // judged on the upper-cased name, so "Start" and "START" collide, and the message shows
        // the second spelling.
        for (const Statement& statement : script_.Statements) {
            const PrepareCheck* check = RowCheck(statement, C::kUniqueLabel);
            if (!check) continue;
            const std::string& name = script_.GetParameter(statement, check->parameter);
            if (!labels_.insert(AsciiUpper(name)).second) {
                return Fail(statement.Index, std::string(kPrepareLabelRedefined) + name);
            }
        }
        return {};
    }

    void DeclarePersistentNames() {
        // Disabled Set Variable statements declare here too.
        for (const Statement& statement : script_.Statements) {
            const PrepareCheck* check = RowCheck(statement, C::kDeclaresBeforeMarker);
            if (check)
                DeclarePersistentName(store_, script_.GetParameter(statement, check->parameter));
        }
    }

    PrepareResult CheckStatements() {
        const PrepareContext context{script_, commands_, store_, labels_};
        for (const Statement& statement : script_.Statements) {
            // Disabled statements are neither checked nor allowed to declare anything.
            if (statement.Disabled) continue;
            const PrepareVerdict verdict = CheckStatement(context, statement, Row(statement));
            if (!verdict.ok) return Fail(statement.Index, verdict.message);
        }
        return {};
    }

    PrepareResult CheckWizardLoops() const {
        const std::vector<Statement>& statements = script_.Statements;
        for (std::size_t i = 0; i < statements.size(); ++i) {
            // Only active statements whose row has kWizardContents start a scan.
            if (statements[i].Disabled || !Has(statements[i], C::kWizardContents)) continue;
            for (std::size_t j = i + 1; j < statements.size(); ++j) {
                const Statement& inside = statements[j];
                if (inside.Disabled) continue;
                // The scan ends at the first active closer after the loop, and disabled statements
                // in between are passed over.
                if (Has(inside, C::kCloser)) break;
                // Commands are compared as exact strings against the three allowed names.
                const bool allowed = std::find(kWizardContents.begin(), kWizardContents.end(),
                                               inside.Command) != kWizardContents.end();
                if (!allowed) return Fail(inside.Index, std::string(kPrepareWizardContents));
            }
        }
        return {};
    }

    const ScriptImage& script_;
    const CommandLookup& commands_;
    VariableStore& store_;
    std::vector<const CommandRow*> rows_;  // by statement position; null for unknown commands
    std::unordered_set<std::string> labels_;
};

}  // namespace

PrepareResult PrepareScript(const ScriptImage& script, const CommandLookup& commands,
                            VariableStore& store) {
    return PreparePass(script, commands, store).Run();
}
