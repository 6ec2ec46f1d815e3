/*
 * Keeps the script's variables in declaration order and expands "$NAME$" references in text. Each
 * entry sits in entries_, found by name through by_name_. Names without "$" are indexed under
 * their upper-cased form in by_reference_, and names with "$" are listed in dollar_names_.
 * Expansion replaces references variable by variable in store order and repeats passes until the
 * text settles or a length or pass limit is reached. Assignment keeps silent-mode overrides and
 * mirrors ABORT into the cancel flag. Public members take lock_, while the Locked members expect
 * it held. generation_ grows with each change to entries or overrides.
 */
#include "variable_store.h"

#include <algorithm>
#include <optional>

#include "comma_text.h"
#include "script_error.h"
#include "source_tags.h"

namespace {

constexpr std::string_view kNewlineReference = "$NEWLINE$";
constexpr std::string_view kCrLf = "\r\n";
// ReadReference's answer for a name the store does not hold.
constexpr std::string_view kUndefinedReference = "$ZONDNX$";
// A "no position" marker, larger than any store index.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Replaces, left to right and without overlap, every occurrence of `pattern` in `upper` (the
// upper-cased twin of `text`, of equal length) by `replacement`; text between matches is copied
// from `text` unchanged. Gives nothing when the result would grow beyond `limit` bytes.
std::optional<std::string> ReplaceAll(const std::string& text, const std::string& upper,
                                      std::string_view pattern, std::string_view replacement,
                                      std::size_t limit = std::string::npos) {
    // Counting first lets the growth check and the reserve below know the final size.
    std::size_t count = 0;
    for (std::size_t found = upper.find(pattern); found != std::string::npos;
         found = upper.find(pattern, found + pattern.size())) {
        ++count;
    }
    if (count == 0) return text;
    if (replacement.size() > pattern.size()) {
        const std::size_t growth = replacement.size() - pattern.size();
        // The check divides instead of multiplying, so a large count cannot overflow. For example,
        // with limit 100, a text of 90 bytes, 3 matches and growth 4, 4 > 10 / 3 gives nothing.
        // min() keeps the subtraction from wrapping when the text is already over the limit.
        if (growth > (limit - std::min(limit, text.size())) / count) return std::nullopt;
    }
    std::string result;
    result.reserve(text.size() - count * pattern.size() + count * replacement.size());
    std::size_t copied = 0;
    // Matches are found in `upper` but copied from `text`, so "a$x$b" with pattern "$X$" and
    // replacement "1" gives "a1b".
    for (std::size_t found = upper.find(pattern); found != std::string::npos;
         found = upper.find(pattern, copied)) {
        result.append(text, copied, found - copied);
        result += replacement;
        copied = found + pattern.size();
    }
    result.append(text, copied, std::string::npos);
    return result;
}

// True when "$NEWLINE$" occurs in the text in any ASCII letter case.
bool HoldsNewlineReference(std::string_view text) {
    for (std::size_t at = text.find('$'); at != std::string_view::npos;
         at = text.find('$', at + 1)) {
        // substr clips at the end, so a short tail after a late "$" compares unequal instead of
        // failing.
        if (EqualsIgnoringAsciiCase(text.substr(at, kNewlineReference.size()), kNewlineReference)) {
            return true;
        }
    }
    return false;
}

}  // namespace

VariableStore::VariableStore(ProgressState& flags, StoreHooks hooks)
    : flags_(flags), hooks_(hooks) {
    // A missing hook falls back to ASCII upper-casing, so UpperCase always has a function to call.
    if (!hooks_.upper_case) hooks_.upper_case = AsciiUpperInPlace;
}

// ---- Entries ----------------------------------------------------------------------------

std::string VariableStore::UpperCase(std::string_view text) const {
    std::string upper(text);
    hooks_.upper_case(upper.data(), upper.size());
    return upper;
}

const VariableStore::Entry* VariableStore::Find(std::string_view name) const {
    const auto found = by_name_.find(name);
    // The pointer aims into entries_ and is valid only until the next Append or clear. Callers
    // turn it into an index.
    return found == by_name_.end() ? nullptr : &entries_[found->second];
}

void VariableStore::Append(std::string name) {
    const std::size_t position = entries_.size();
    // The name index uses ASCII upper case, while the reference key uses the hook's upper case,
    // which may differ for non-ASCII letters.
    by_name_.emplace(AsciiUpperCopy(name), position);
    std::string reference = UpperCase(name);
    // A name containing "$" can never lie between two neighbouring dollars, so NextReferenced
    // finds it by substring search instead of the index.
    if (name.find('$') != std::string::npos) {
        dollar_names_.push_back(position);
    } else {
        // Positions are appended in increasing order, so each list stays sorted, which lower_bound
        // in NextReferenced needs.
        by_reference_[reference].push_back(position);
    }
    // The name "Path" gets the reference "$PATH$", which is compared against upper-cased text.
    entries_.push_back({std::move(name), {}, '$' + std::move(reference) + '$'});
    ++generation_;
}

void VariableStore::Declare(std::string_view name, std::string_view value, std::string_view tag) {
    if (name.empty()) return;
    std::lock_guard hold(lock_);
    // An existing entry keeps its name's spelling, and the value goes through the same override
    // rules as Assign.
    if (!Find(name)) Append(std::string(name));
    AssignLocked(name, value, tag);
}

void VariableStore::Define(std::string_view name, std::string_view /*tag*/) {
    if (name.empty()) return;
    std::lock_guard hold(lock_);
    // Define stores the name upper-cased with an empty value and leaves an existing variable
    // untouched.
    if (!Find(name)) Append(AsciiUpperCopy(name));
}

void VariableStore::Assign(std::string_view name, std::string_view value, std::string_view tag) {
    std::lock_guard hold(lock_);
    AssignLocked(name, value, tag);
}

void VariableStore::AssignLocked(std::string_view name, std::string_view value,
                                 std::string_view tag) {
    // While silent, a name in the override list ignores every assignment except one tagged as the
    // injected override. This early return also leaves the cancel flag alone.
    if (tag != kTagInjectOverride && flags_.IsSilent()) {
        const bool overridden = std::any_of(
            overrides_.begin(), overrides_.end(),
            [&](const Pair& pair) { return EqualsIgnoringAsciiCase(pair.first, name); });
        if (overridden) return;
    }
    const Entry* entry = Find(name);
    if (!entry) {
        // Assigning an undeclared name throws ScriptError, which ends the run.
        throw ScriptError("Attempting to set value of undefined variable " + std::string(name));
    }
    std::string& held = entries_[static_cast<std::size_t>(entry - entries_.data())].value;
    // The generation only grows when the value really changes.
    if (held != value) {
        held = value;
        ++generation_;
    }
    // The flag is set on every ABORT assignment, even an unchanged one. Truth makes "TRUE" or "-1"
    // request cancelling and any other value clear it.
    if (EqualsIgnoringAsciiCase(name, "ABORT")) flags_.SetCancelRequested(Truth(value));
}

std::string VariableStore::Read(std::string_view name) const {
    std::lock_guard hold(lock_);
    const Entry* entry = Find(name);
    if (!entry) {
        throw ScriptError("Attempting to get value of undefined variable " + std::string(name));
    }
    // Stored values keep their references, so they are resolved against the current store at read
    // time.
    return ExpandLocked(entry->value, Quoting::kPlain);
}

bool VariableStore::IsDefined(std::string_view name) const {
    std::lock_guard hold(lock_);
    return Find(name) != nullptr;
}

std::string VariableStore::ReadReference(std::string_view text) const {
    // Accepts "$NAME$" or a bare name. Text that is not wrapped in dollars, or that has a "$"
    // inside, is looked up as it stands.
    std::string name = ReferenceName(text);
    if (name.empty()) name = text;
    std::lock_guard hold(lock_);
    const Entry* entry = Find(name);
    return entry ? ExpandTwice(entry->value) : std::string(kUndefinedReference);
}

std::string VariableStore::ReadOrEmpty(std::string_view text) const {
    std::string name = ReferenceName(text);
    if (name.empty()) name = text;
    std::lock_guard hold(lock_);
    const Entry* entry = Find(name);
    return entry ? ExpandTwice(entry->value) : std::string();
}

// The value read and then expanded once more, as a reference is read.
std::string VariableStore::ExpandTwice(std::string_view value) const {
    // The second call starts a fresh pass count on the first call's result.
    return ExpandLocked(ExpandLocked(value, Quoting::kPlain), Quoting::kPlain);
}

// Persistent names go too, but the override list stays.
void VariableStore::Clear() {
    std::lock_guard hold(lock_);
    entries_.clear();
    by_name_.clear();
    by_reference_.clear();
    dollar_names_.clear();
    persistent_.clear();
    ++generation_;
}

std::vector<VariableStore::Pair> VariableStore::Entries() const {
    std::lock_guard hold(lock_);
    std::vector<Pair> pairs;
    pairs.reserve(entries_.size());
    // Values come back unexpanded, in store order.
    for (const Entry& entry : entries_) pairs.emplace_back(entry.name, entry.value);
    return pairs;
}

// ---- Expansion --------------------------------------------------------------------------

// The first store position at or after `from` whose reference occurs in `upper`. A reference
// of a name without "$" always lies between two neighbouring dollar signs, so the candidates
// are the texts between neighbouring dollar signs, looked up in the index.
std::size_t VariableStore::NextReferenced(const std::string& upper, std::size_t from) const {
    std::size_t best = kNone;
    std::string_view previous;  // texts often name one variable many times: look it up once
    bool first = true;
    const std::string_view text(upper);
    std::size_t open = text.find('$');
    // Once `best` equals `from`, no smaller position can turn up, so scanning stops early.
    while (open != std::string_view::npos && best != from) {
        const std::size_t close = text.find('$', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view token = text.substr(open + 1, close - open - 1);
        // Each "$" both closes one candidate and opens the next, so "$A$$B$" tries "A", then "",
        // then "B".
        open = close;
        // Only a token equal to the last one looked up is skipped.
        if (!first && token == previous) continue;
        first = false;
        previous = token;
        const auto found = by_reference_.find(token);
        if (found == by_reference_.end()) continue;
        const auto& positions = found->second;
        // This finds the first variable at or after `from` whose reference is this token.
        const auto next = std::lower_bound(positions.begin(), positions.end(), from);
        if (next != positions.end()) best = std::min(best, *next);
    }
    // Dollar names are tried in store order and only below the current best, so the first hit is
    // the smallest position.
    for (const std::size_t position : dollar_names_) {
        if (position < from || position >= best) continue;
        if (upper.find(entries_[position].reference) != std::string::npos) {
            best = position;
            break;
        }
    }
    return best;
}

// One pass: "$NEWLINE$" becomes CR LF, then each variable in store order replaces its
// references. Variables that the text does not name are skipped through the index, which gives
// the same result as trying every variable in turn.
std::string VariableStore::ExpandOnce(std::string_view text, Quoting quoting, bool& bounded) const {
    // The hook runs at the start of every pass.
    if (hooks_.before_expand) hooks_.before_expand();
    // Only "$NEWLINE$" already in the text is decoded here. One that arrives inside a substituted
    // value waits for the next pass.
    std::string result = NewlineDecode(text);
    std::size_t from = 0;
    while (from < entries_.size() && result.find('$') != std::string::npos) {
        // The upper-cased twin is rebuilt after each replacement because the text has changed.
        const std::string upper = UpperCase(result);
        const std::size_t position = NextReferenced(upper, from);
        if (position == kNone) break;
        const Entry& entry = entries_[position];
        const std::string& pattern = entry.reference;
        auto replaced =
            quoting == Quoting::kQuoted
                ? ReplaceAll(result, upper, pattern, '"' + entry.value + '"', kExpandLengthLimit)
                : ReplaceAll(result, upper, pattern, entry.value, kExpandLengthLimit);
        // Over the length limit, the pass keeps the replacements made so far and marks the
        // expansion as bounded, which ends it.
        if (!replaced) {
            bounded = true;
            break;
        }
        result = std::move(*replaced);
        // Each variable replaces at most once per pass. For example, with A = "$B$" declared
        // before B = "x", "$A$" becomes "x" in one pass. With B declared first, it becomes "$B$"
        // after pass one and "x" after pass two.
        from = position + 1;
    }
    return result;
}

// Passes until the text holds no "$", stops changing, or meets a bound. A text without "$"
// names no variable and no "$NEWLINE$": it comes back as it is, without a pass.
std::string VariableStore::ExpandLocked(std::string_view text, Quoting quoting) const {
    if (text.find('$') == std::string_view::npos) {
        if (hooks_.before_expand) hooks_.before_expand();
        return std::string(text);
    }
    bool bounded = false;
    std::string current(text);
    for (int pass = 1;; ++pass) {
        std::string next = ExpandOnce(current, quoting, bounded);
        // A result that still holds "$" but equals its input will not change in further passes.
        const bool stable = next.find('$') == std::string::npos || next == current;
        if (stable || bounded || pass >= kExpandPassLimit) return next;
        // Only the first pass adds quotes. The rest continue unquoted, with a fresh pass count.
        if (quoting == Quoting::kQuoted) return ExpandLocked(next, Quoting::kPlain);
        current = std::move(next);
    }
}

std::string VariableStore::Expand(std::string_view text) const {
    std::lock_guard hold(lock_);
    return ExpandLocked(text, Quoting::kPlain);
}

std::string VariableStore::ExpandQuoted(std::string_view text) const {
    std::lock_guard hold(lock_);
    return ExpandLocked(text, Quoting::kQuoted);
}

std::string VariableStore::PathNormalise(std::string_view text) const {
    const std::string expanded = Expand(text);
    // Each doubled backslash collapses to one, so "C:\\dir\\\\f" becomes "C:\dir\f". A leading UNC
    // "\\" would collapse too, so one backslash is put back in front.
    const bool unc = expanded.starts_with("\\\\");
    std::string result = unc ? "\\" : "";
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        result += expanded[i];
        if (expanded[i] == '\\' && i + 1 < expanded.size() && expanded[i + 1] == '\\') ++i;
    }
    return result;
}

// ---- Export and import ------------------------------------------------------------------

std::string VariableStore::Export() const {
    std::lock_guard hold(lock_);
    std::vector<std::string> elements;
    elements.reserve(entries_.size() * 2);
    for (const Entry& entry : entries_) {
        elements.push_back(entry.name);
        // Names and values alternate, with values unexpanded, so Import rebuilds the same store.
        elements.push_back(entry.value);
    }
    return ToCommaText(elements);
}

void VariableStore::Import(std::string_view text) {
    std::vector<std::string> elements = FromCommaText(text);
    // An odd element count gives the last name an empty value.
    if (elements.size() % 2 != 0) elements.emplace_back();
    std::lock_guard hold(lock_);
    entries_.clear();
    by_name_.clear();
    by_reference_.clear();
    dollar_names_.clear();
    for (std::size_t i = 0; i < elements.size(); i += 2) {
        // Empty names are skipped. A repeated name keeps its first position and takes the later
        // value.
        if (elements[i].empty()) continue;
        const Entry* entry = Find(elements[i]);
        const std::size_t position =
            entry ? static_cast<std::size_t>(entry - entries_.data()) : entries_.size();
        // Imported names keep their spelling. Persistent names and overrides are not touched.
        if (!entry) Append(std::move(elements[i]));
        entries_[position].value = std::move(elements[i + 1]);
    }
    ++generation_;
}

// ---- Overrides and persistent variables ---------------------------------------------------

void VariableStore::SetOverrides(std::vector<Pair> overrides) {
    std::lock_guard hold(lock_);
    overrides_ = std::move(overrides);
    ++generation_;
}

std::vector<VariableStore::Pair> VariableStore::Overrides() const {
    std::lock_guard hold(lock_);
    return overrides_;
}

void VariableStore::AddPersistent(std::string_view name) {
    std::lock_guard hold(lock_);
    const bool listed =
        std::any_of(persistent_.begin(), persistent_.end(),
                    [&](const std::string& p) { return EqualsIgnoringAsciiCase(p, name); });
    // Listing is deduplicated here, ignoring ASCII case, while AppendPersistent adds without
    // checking.
    if (!listed) persistent_.emplace_back(name);
}

void VariableStore::AppendPersistent(std::string_view name) {
    std::lock_guard hold(lock_);
    persistent_.emplace_back(name);
}

std::vector<std::string> VariableStore::PersistentNames() const {
    std::lock_guard hold(lock_);
    return persistent_;
}

// ---- Pure text operations ---------------------------------------------------------------

std::string VariableStore::ReferenceName(std::string_view text) {
    // "$X$" gives "X". "$$" and "$A$B$" give empty, which callers treat as "not a reference".
    if (text.size() < 2 || text.front() != '$' || text.back() != '$') return {};
    const std::string_view inner = text.substr(1, text.size() - 2);
    return inner.find('$') == std::string_view::npos ? std::string(inner) : std::string();
}

std::string VariableStore::NewlineEncode(std::string_view text) {
    std::string result;
    std::size_t copied = 0;
    // Each CR LF pair becomes "$NEWLINE$". A lone CR or LF stays as it is.
    for (std::size_t found = text.find(kCrLf); found != std::string_view::npos;
         found = text.find(kCrLf, copied)) {
        result.append(text, copied, found - copied);
        result += kNewlineReference;
        copied = found + kCrLf.size();
    }
    result.append(text, copied);
    return result;
}

std::string VariableStore::NewlineDecode(std::string_view text) {
    if (!HoldsNewlineReference(text)) return std::string(text);
    // There is no limit and the replacement is shorter than the pattern, so ReplaceAll always
    // gives a result here.
    return *ReplaceAll(std::string(text), AsciiUpperCopy(text), kNewlineReference, kCrLf);
}

bool VariableStore::Truth(std::string_view text) {
    // "1" and "yes" count as false.
    return EqualsIgnoringAsciiCase(text, "TRUE") || text == "-1";
}

std::string VariableStore::TruthText(bool value) {
    return value ? "TRUE" : "FALSE";
}
