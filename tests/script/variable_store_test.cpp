// The variable store: declaration and assignment rules, expansion and its matching rules, the
// silent override rule, ABORT, truth, path normalising, export and import.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "comma_text.h"
#include "predefined_variables.h"
#include "script_error.h"
#include "source_tags.h"
#include "variable_store.h"

namespace {

// Source tag for ordinary script assignments; the silent-run test shows that kTagInjectOverride
// and kTagBootstrap are handled differently, so each plain Declare here goes through with this
// one.
constexpr std::string_view kTag = "Set Variable Action";

// Each test gets a new store and a new ProgressState; assignments to the store can change these
// flags, as the ABORT test reads back through flags_.
class Store : public ::testing::Test {
  protected:
    void Declare(std::string_view name, std::string_view value) {
        store_.Declare(name, value, kTag);
    }

    // Declared before store_ because members are initialised in declaration order and store_ is
    // built from flags_.
    ProgressState flags_;
    VariableStore store_{flags_};
};

// Trace: Target is appended; TARGET matches it ignoring case, so only its value becomes b and the
// first spelling stays; the empty name is skipped; Define of a known name keeps b, and Define of a
// new one appends RESULT, upper-cased, with an empty value.
TEST_F(Store, DeclareAppendsOnceAndKeepsTheFirstSpelling) {
    Declare("Target", "a");
    Declare("TARGET", "b");  // an existing variable is assigned
    Declare("", "ignored");
    store_.Define("target", kTag);  // keeps the value
    store_.Define("result", kTag);
    const std::vector<VariableStore::Pair> expected = {{"Target", "b"}, {"RESULT", ""}};
    EXPECT_EQ(store_.Entries(), expected);
    EXPECT_TRUE(store_.IsDefined("tArGeT"));
}

// Without a case hook only a to z fold, so bytes 0xC9 and 0xE9 remain different names; the
// StoreHooks test below makes them match through a hook.
TEST_F(Store, NamesIgnoreOnlyAsciiCase) {
    Declare("CAF\xC9", "x");  // "CAFÉ" in code page 1252
    EXPECT_TRUE(store_.IsDefined("caf\xC9"));
    EXPECT_FALSE(store_.IsDefined("caf\xE9"));
}

// Assign and Read both refuse undeclared names with a ScriptError whose text ends in the name as
// it was given.
TEST_F(Store, UndefinedVariablesRaiseScriptErrors) {
    try {
        store_.Assign("Missing", "x", kTag);
        FAIL() << "no error";
    } catch (const ScriptError& error) {
        EXPECT_STREQ(error.what(), "Attempting to set value of undefined variable Missing");
    }
    try {
        store_.Read("Missing");
        FAIL() << "no error";
    } catch (const ScriptError& error) {
        EXPECT_STREQ(error.what(), "Attempting to get value of undefined variable Missing");
    }
    Declare("A", "1");
    EXPECT_THROW(store_.Read("$A$"), ScriptError);  // read takes the bare name only
}

// Expansion repeats passes until the text stops changing, so the result does not depend on whether
// B is declared before or after A.
TEST_F(Store, ExpandSubstitutesInStoreOrderUntilStable) {
    Declare("B", "1");
    Declare("A", "x$B$y");
    EXPECT_EQ(store_.Expand("$A$"), "x1y");
    VariableStore reversed(flags_);
    reversed.Declare("A", "x$B$y", kTag);
    reversed.Declare("B", "1", kTag);
    EXPECT_EQ(reversed.Expand("$A$"), "x1y");
    EXPECT_EQ(store_.Read("a"), "x1y");  // values are stored unexpanded, expanded when read
    EXPECT_EQ(store_.Entries()[1].second, "x$B$y");
}

// NEWLINE always yields CR LF whatever value is declared for it; a lone dollar or an undefined
// reference is left as written, and names match ignoring ASCII case.
TEST_F(Store, ExpandMatchingRules) {
    Declare("NAME", "value");
    Declare("EMPTY", "");
    Declare("NEWLINE", "not used");
    Declare("X$Y", "dollar");
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"$newline$", "\r\n"},
        {"a$NeWlInE$b", "a\r\nb"},
        {"$name$ and $NAME$ keep Case", "value and value keep Case"},
        {"cost: 5$", "cost: 5$"},
        {"$UNDEFINED$ stays", "$UNDEFINED$ stays"},
        {"$$NAME$$", "$value$"},
        {"$NAME$NAME$", "valueNAME$"},  // left to right, without overlap
        {"[$EMPTY$]", "[]"},
        {"$X$Y$", "dollar"},  // a name with a dollar sign inside
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(store_.Expand(c.text), c.expected) << c.text;
}

TEST_F(Store, InsertedTextIsSeenByLaterVariablesOnly) {
    // One pass: A's value names B (declared later: replaced in the same pass) and itself.
    Declare("A", "<$B$|$A$>");
    Declare("B", "b");
    // Pass 1 gives <b|$A$>: the inserted $A$ is not searched again for A in that pass; the
    // next pass replaces it once more, and so on up to the bound.
    const std::string result = store_.Expand("$A$");
    EXPECT_EQ(result.find("<b|<b|"), 0u);
    // Worked size: $A$ is 3 characters, and each pass replaces the one remaining $A$ with <b|$A$>,
    // 4 characters longer, so after kExpandPassLimit passes the length is 3 plus 4 per pass, with
    // the last $A$ left unexpanded.
    EXPECT_EQ(result.size(), 4 * VariableStore::kExpandPassLimit + 3);
}

TEST_F(Store, SelfReferenceStopsAtTheBounds) {
    // Each pass adds one x ahead of the reference, so the bound leaves kExpandPassLimit x
    // characters followed by the unexpanded $GROW$.
    Declare("GROW", "x$GROW$");
    EXPECT_EQ(store_.Expand("$GROW$"),
              std::string(VariableStore::kExpandPassLimit, 'x') + "$GROW$");
    // The value equals the reference itself, so the first pass changes nothing and expansion stops
    // at once.
    Declare("SAME", "$SAME$");
    EXPECT_EQ(store_.Expand("$SAME$"), "$SAME$");
    Declare("P", "$Q$.");
    Declare("Q", "$P$,");
    // P is declared before Q, so one pass turns $P$ into $Q$. and then into $P$,. in the same
    // pass: 2 characters per pass on top of the starting 3.
    EXPECT_EQ(store_.Expand("$P$").size(), 2 * VariableStore::kExpandPassLimit + 3);
    // Doubling values stop at the length bound instead of exhausting memory.
    Declare("D", "$D$$D$$D$$D$");
    // Each pass turns one reference into four; the lower check shows growth stops near
    // kExpandLengthLimit rather than well below it.
    const std::string doubled = store_.Expand("$D$");
    EXPECT_LE(doubled.size(), VariableStore::kExpandLengthLimit);
    EXPECT_GT(doubled.size(), VariableStore::kExpandLengthLimit / 4);
}

// ExpandQuoted wraps only the values inserted by the first round in double quotes; quotes inside a
// value are not escaped, as the Q case shows.
TEST_F(Store, ExpandQuoted) {
    Declare("A", "x");
    Declare("R", "$A$");
    EXPECT_EQ(store_.ExpandQuoted("$A$ = \"x\""), "\"x\" = \"x\"");
    EXPECT_EQ(store_.ExpandQuoted("$R$"), "\"x\"");  // the second round is not quoted
    Declare("Q", "say \"hi\"");
    EXPECT_EQ(store_.ExpandQuoted("$Q$"), "\"say \"hi\"\"");
}

TEST_F(Store, ReferenceForms) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {{"$A$", "A"}, {"$A$B$", ""}, {"A", ""}, {"$A", ""}, {"$$", ""}, {"$", ""}};
    // ReferenceName yields a name only for text of the exact form $name$ with a non-empty name and
    // no other dollar; anything else gives an empty string.
    for (const auto& c : cases) EXPECT_EQ(VariableStore::ReferenceName(c.text), c.name) << c.text;

    Declare("A", "$B$");
    Declare("B", "2");
    // ReadReference takes either form, $A$ or a bare name, and returns the fully expanded value;
    // an undefined reference gives the fixed text below instead of throwing, while ReadOrEmpty
    // gives an empty string.
    EXPECT_EQ(store_.ReadReference("$A$"), "2");
    EXPECT_EQ(store_.ReadReference("a"), "2");
    EXPECT_EQ(store_.ReadReference("$NOPE$"), "$ZONDNX$");
    EXPECT_EQ(store_.ReadOrEmpty("NOPE"), "");
    EXPECT_EQ(store_.ReadOrEmpty("$b$"), "2");
}

// Only true in any ASCII case and exactly -1 count as true; nothing is trimmed, so a leading or
// trailing blank makes the text false, as does 1.
TEST(Truth, Convention) {
    for (const char* text : {"TRUE", "true", "True", "-1"}) {
        EXPECT_TRUE(VariableStore::Truth(text)) << text;
    }
    for (const char* text : {"1", "yes", "", "FALSE", " TRUE", "-1 "}) {
        EXPECT_FALSE(VariableStore::Truth(text)) << text;
    }
    EXPECT_EQ(VariableStore::TruthText(true), "TRUE");
    EXPECT_EQ(VariableStore::TruthText(false), "FALSE");
}

TEST_F(Store, PathNormalise) {
    Declare("DIR", "C:\\App\\");
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"$DIR$\\bin", "C:\\App\\bin"}, {"\\\\server\\\\share\\file", "\\\\server\\share\\file"},
        {"a\\\\\\b", "a\\\\b"},  // three in a row become two
        {"\\\\\\\\x", "\\\\\\x"},       {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(store_.PathNormalise(c.text), c.expected) << c.text;
}

// Encoding replaces only CR LF pairs and leaves a lone LF as it is; decoding matches $NEWLINE$ in
// any ASCII case.
TEST_F(Store, NewlineEncodeAndDecode) {
    EXPECT_EQ(VariableStore::NewlineEncode("a\r\nb\nc\r\n"), "a$NEWLINE$b\nc$NEWLINE$");
    EXPECT_EQ(VariableStore::NewlineDecode("a$newline$b$NEWLINE$"), "a\r\nb\r\n");
}

TEST_F(Store, SilentRunKeepsCommandLineValues) {
    // Overrides are keyed without regard to case; the first assignment, tagged kTagInjectOverride,
    // puts the given value in place.
    store_.SetOverrides({{"targetdir", "D:\\Given\\"}});
    Declare("TARGETDIR", "");
    store_.Assign("TARGETDIR", "D:\\Given\\", kTagInjectOverride);

    // While silent, a variable with an override ignores script assignments and bootstrap
    // declarations, yet an inject-override assignment still writes, even a new value.
    flags_.SetSilent(true);
    store_.Assign("TargetDir", "C:\\Script\\", kTag);
    store_.Declare("TARGETDIR", "C:\\Engine\\", kTagBootstrap);
    EXPECT_EQ(store_.Read("TARGETDIR"), "D:\\Given\\");
    store_.Assign("TARGETDIR", "E:\\Again\\", kTagInjectOverride);
    EXPECT_EQ(store_.Read("TARGETDIR"), "E:\\Again\\");
    store_.SetOverrides({{"NOT_DECLARED_BUT_OVERRIDDEN", "y"}});
    EXPECT_NO_THROW(store_.Assign("NOT_DECLARED_BUT_OVERRIDDEN", "x", kTag));  // dropped first

    // Out of silent mode the same override no longer blocks a script assignment.
    flags_.SetSilent(false);
    store_.SetOverrides({{"targetdir", "D:\\Given\\"}});
    store_.Assign("TARGETDIR", "C:\\Script\\", kTag);
    EXPECT_EQ(store_.Read("TARGETDIR"), "C:\\Script\\");
}

// Assigning ABORT, matched ignoring case, sets the cancel flag from the truth of the value: True
// requests cancel with state -1, and text that is not true clears it with state 1.
TEST_F(Store, AbortSetsTheCancelRequestedFlag) {
    Declare("ABORT", "FALSE");
    store_.Assign("abort", "True", kTag);
    EXPECT_TRUE(flags_.IsCancelRequested());
    EXPECT_EQ(flags_.CancelState(), -1);
    store_.Assign("Abort", "no", kTag);
    EXPECT_FALSE(flags_.IsCancelRequested());
    EXPECT_EQ(flags_.CancelState(), 1);
}

// The generation moves with every change of what the store holds, and only then.
TEST_F(Store, GenerationMovesWhenTheContentsChange) {
    Declare("A", "1");
    const struct {
        const char* change;
        std::function<void()> act;
        bool moves;
    } cases[] = {
        {"a new variable", [&] { Declare("B", ""); }, true},
        {"the same value again", [&] { store_.Assign("a", "1", kTag); }, false},
        {"a declaration of the value held", [&] { Declare("A", "1"); }, false},
        {"a new value", [&] { store_.Assign("A", "2", kTag); }, true},
        {"a definition of a known name", [&] { store_.Define("b", kTag); }, false},
        {"overrides", [&] { store_.SetOverrides({{"A", "given"}}); }, true},
        {"a value dropped for an override", [&] {
             // Silent mode is switched back off inside the action so that assignments in the later
             // cases take effect.
             flags_.SetSilent(true);
             store_.Assign("A", "3", kTag);
             flags_.SetSilent(false);
         }, false},
        {"an expansion", [&] { (void)store_.Expand("$A$"); }, false},
        {"an import", [&] { store_.Import(store_.Export()); }, true},
        {"a clear", [&] { store_.Clear(); }, true},
    };
    // Each case is measured against the generation just before it and acts on the state left by
    // earlier cases: the definition of b relies on B from the first case, and the dropped value
    // relies on the override on A set just before it.
    for (const auto& c : cases) {
        const std::uint64_t before = store_.Generation();
        c.act();
        EXPECT_EQ(store_.Generation() != before, c.moves) << c.change;
    }
}

// Writing quotes an element that is empty and alone or holds a blank, comma, quote, tab or line
// break, doubling inner quotes; reading that text back gives the same elements.
TEST(CommaText, WriteAndRead) {
    const struct {
        std::vector<std::string> elements;
        const char* text;
    } cases[] = {
        {{"A", "1", "B", ""}, "A,1,B,"},
        {{""}, "\"\""},
        {{}, ""},
        {{"", "x"}, ",x"},
        {{"a b", "c,d", "say \"hi\"", "x\r\ny"}, "\"a b\",\"c,d\",\"say \"\"hi\"\"\",\"x\r\ny\""},
        {{"\t"}, "\"\t\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToCommaText(c.elements), c.text);
        EXPECT_EQ(FromCommaText(c.text), c.elements) << c.text;
    }
    // Reading is lenient: blanks around elements are dropped, a blank between unquoted words
    // splits them, an unclosed quote runs to the end, text right after a closing quote starts a
    // new element, and a lone comma gives two empty elements.
    const struct {
        const char* text;
        std::vector<std::string> elements;
    } reads[] = {
        {"  a , b", {"a", "b"}}, {"a b", {"a", "b"}},    {"a,,b", {"a", "", "b"}},
        {"\"open", {"open"}},    {"\"a\"b", {"a", "b"}}, {",", {"", ""}},
    };
    for (const auto& r : reads) EXPECT_EQ(FromCommaText(r.text), r.elements) << r.text;
}

TEST_F(Store, ExportImportRoundTrip) {
    Declare("PLAIN", "value");
    Declare("BLANKS", " two  words ");
    Declare("QUOTES", "say \"hi\"");
    Declare("COMMAS", "a,b,,c");
    Declare("LINES", "first\r\nsecond");
    Declare("EMPTY", "");
    Declare("DOLLARS", "$PLAIN$");
    const auto before = store_.Entries();
    // Values with blanks, quotes, commas, line breaks and dollar signs come back raw, with names,
    // order and values unchanged.
    const std::string exported = store_.Export();
    VariableStore other(flags_);
    other.Import(exported);
    EXPECT_EQ(other.Entries(), before);
    EXPECT_EQ(other.Read("DOLLARS"), "value");  // indexes are rebuilt

    other.Import("A,1,a,2,,3,B");  // repeated name, empty name, missing last value
    // Import replaces the whole contents: a is the same variable as A, so 2 overwrites 1 and the
    // spelling A stays; the pair with an empty name is skipped, and the odd last name B gets an
    // empty value.
    const std::vector<VariableStore::Pair> expected = {{"A", "2"}, {"B", ""}};
    EXPECT_EQ(other.Entries(), expected);
}

TEST_F(Store, ClearAndPersistentVariables) {
    Declare("A", "1");
    store_.AddPersistent("A");
    // AddPersistent skips a name already listed ignoring case, while AppendPersistent adds a
    // regardless, giving two entries.
    store_.AddPersistent("a");
    store_.AppendPersistent("a");
    EXPECT_EQ(store_.PersistentNames(), (std::vector<std::string>{"A", "a"}));
    // Import replaces the variables but leaves the persistent list alone; Clear then empties both.
    store_.Import("B,2");
    EXPECT_EQ(store_.PersistentNames().size(), 2u);
    store_.Clear();
    EXPECT_TRUE(store_.Entries().empty());
    EXPECT_TRUE(store_.PersistentNames().empty());
    EXPECT_FALSE(store_.IsDefined("B"));
}

// The system code page's upper-case mapping decides expansion matches; a hook gives it.
void Latin1Upper(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
            text[i] = static_cast<char>(c - 0x20);
        }
    }
}

// Counts calls of the before-expand hook; the test resets it just before expanding.
int before_expand_calls = 0;
void CountBeforeExpand() {
    ++before_expand_calls;
}

TEST(StoreHooks, CodePageUpperCaseAndBeforeExpand) {
    ProgressState flags;
    // The hooks are handed in at construction: the upper-case mapping decides name matches, and
    // the other is called as part of Expand.
    VariableStore store(flags, {Latin1Upper, CountBeforeExpand});
    store.Declare("CAF\xC9", "coffee", kTag);
    before_expand_calls = 0;
    // The lone 0xE9 outside a reference is left as it is: the mapping is used to match names, not
    // to rewrite the output.
    EXPECT_EQ(store.Expand("$caf\xE9$ and \xE9"), "coffee and \xE9");
    EXPECT_GE(before_expand_calls, 1);
}

TEST(StoreThreads, ExpandWhileAnotherThreadDeclares) {
    ProgressState flags;
    VariableStore store(flags);
    store.Declare("BASE", "b", kTag);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // The writer appends 2000 names, each referring to BASE, while the reader keeps expanding.
        for (int i = 0; i < 2000; ++i) store.Declare("V" + std::to_string(i), "$BASE$", kTag);
        stop = true;
    });
    // The reader makes at least one pass, also when the writer ends before it starts.
    int reads = 0;
    do {
        // V0 is tested before expanding, so once it has been seen defined the expansion must give
        // bb; before that, Expand may or may not find it, so both results are allowed.
        const bool defined = store.IsDefined("V0");
        const std::string expanded = store.Expand("$BASE$$V0$");
        EXPECT_TRUE(expanded == "bb" || (!defined && expanded == "b$V0$")) << expanded;
        ++reads;
    } while (!stop);
    writer.join();
    // BASE plus the 2000 names the writer declared.
    EXPECT_EQ(store.Entries().size(), 2001u);
    EXPECT_GT(reads, 0);
}

// DeclarePredefined declares from the first given name through the last in table order, and
// returns false when the second name comes before the first or is unknown.
TEST(PredefinedVariables, DeclaredInTableOrder) {
    ProgressState flags;
    VariableStore store(flags);
    PredefinedFacts facts;
    facts.product_title = "Sample";
    facts.exe_folder = "C:\\Setup\\";
    ASSERT_TRUE(DeclarePredefined(store, facts, "ZONDLOGO", "MSIFILE"));
    const auto entries = store.Entries();
    EXPECT_EQ(entries.front().first, "ZONDLOGO");
    EXPECT_EQ(entries.back().first, "MSIFILE");
    EXPECT_EQ(store.Read("TITLE"), "Sample");
    EXPECT_EQ(store.Read("ROOTDIR"), "C:\\Setup\\");
    EXPECT_EQ(store.Entries()[24].second, "\r\n");  // NEWLINE holds CR LF
    EXPECT_EQ(entries[24].first, "NEWLINE");
    EXPECT_EQ(store.Read("WIZARD"), "NEXT");
    EXPECT_FALSE(DeclarePredefined(store, facts, "MSIFILE", "ZONDLOGO"));
    EXPECT_FALSE(DeclarePredefined(store, facts, "ZONDLOGO", "NOSUCH"));
}

}  // namespace
