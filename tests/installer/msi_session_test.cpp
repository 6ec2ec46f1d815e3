// The installer session on its thread: over a fake msi.dll function table (what reaches the
// installer: command lines, source lists, removal properties, the transfer file; the handler's
// answers and progress; cancel; binding failures) and over Wine's msi.dll (install, repair and
// remove of a wixl package, its log, the database edits, a false launch condition, a garbage
// patch).
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "artifacts.h"
#include "comma_text.h"
#include "fake_msi.h"
#include "file_system.h"
#include "msi_thread.h"

namespace {

// Every fake and real test runs under this product code, and TransferPath builds the transfer
// file's name from it. The real fixture also removes any product installed under this code before
// and after each test.
constexpr const char* kProbeCode = "{6A1D3C5E-7B2F-4D8A-9C6E-2B4D6F8A0C13}";
// Only the package whose launch condition fails uses this code, so its product state and transfer
// file are checked apart from the probe's.
constexpr const char* kRefusedCode = "{7B2E4D6F-8C3A-4E9B-AD7F-3C5E7A9B1D24}";

// Reads in binary mode so CR LF pairs and the zero bytes of UTF-16 text arrive unchanged. A file
// that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// True for any existing path, file or folder alike, because only the attribute lookup is checked.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Adds a trailing backslash when it is missing, so callers can append file names directly.
std::string TempFolder() {
    char buffer[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, buffer);
    std::string folder = buffer;
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

// Looks up the system message for a code, with inserts ignored. It then strips trailing blanks,
// control characters and periods, so that "Some text.\r\n" becomes "Some text" and can be compared
// with a session's error_text.
std::string SystemText(DWORD code) {
    char buffer[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   buffer, sizeof buffer, nullptr);
    std::string text = buffer;
    // The unsigned cast keeps bytes above 127 from comparing as negative, which would strip them
    // as if they were blanks.
    while (!text.empty() &&
           (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

// One session's surroundings: a work folder with a data folder, the run's store, property table
// and handler state, and a silent progress state (the starter waits for the thread).
class Session : public ::testing::Test {
  protected:
    // The work folder's name joins the process id and the test name, so neither concurrent runs
    // nor separate tests share a folder. Leftovers from an earlier run are removed before it is
    // created.
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        work_ = TempFolder() + "qor_msi_session_" + std::to_string(GetCurrentProcessId()) + "_" +
                info->name() + "\\";
        RemoveFolderTree(work_, 2);
        ASSERT_TRUE(CreateFolderTree(work_).ok);
        // Every test starts with TITLE and SILENT declared in the store and a silent progress
        // state. Tests add or override single variables after this.
        progress_.SetSilent(true);
        store_.Declare("TITLE", "Session Probe", "test");
        store_.Declare("SILENT", "TRUE", "test");
    }
    void TearDown() override { RemoveFolderTree(work_, 2); }

    // Builds the session input: a fixed revision code, a data folder under the work folder (not
    // created here; the first fake test checks that the run creates it), the store's exported
    // variables, and the recorded property lines joined as comma text. Tests change single fields
    // of the result afterwards.
    MsiSessionInput Input(const std::string& package, const std::string& product_code) {
        MsiSessionInput input;
        input.package = package;
        input.product_code = product_code;
        input.revision_code = "{11111111-2222-3333-4444-555555555555}";
        input.data_folder = work_ + "data\\";
        input.variables = store_.Export();
        input.property_lines = ToCommaText(property_list_.Lines());
        input.caption = "Session Probe - Corvelle Wizard";
        return input;
    }

    // Fake and real tests share this call. Only the binding differs, while progress, store,
    // property table and handler always come from the fixture.
    MsiSessionOutcome Run(const MsiSessionInput& input, MsiBinding& msi) {
        return RunMsiSession(progress_, input, {store_, table_, handler_, msi}, nullptr);
    }

    // A copy of a test package in the work folder (the session edits its package in place).
    std::string CopyPackage(const std::string& name, const std::string& as = "setup.msi") {
        // FALSE lets CopyFileA overwrite an existing target. Repeated copies within one test, as
        // in the platform loop, therefore replace the earlier package.
        const std::string target = work_ + as;
        EXPECT_TRUE(
            CopyFileA((std::string(QOR_SESSION_PACKAGES) + name).c_str(), target.c_str(), FALSE));
        return target;
    }

    // The transfer file sits in the temp folder and is named by the product code itself. A code
    // that is not a plain file name is therefore refused (see
    // EarlyEndsReportAnErrorAndLeaveNoTransferFile).
    std::string TransferPath(const std::string& product_code) {
        return TempFolder() + product_code;
    }

    std::string work_;
    ProgressState progress_;
    // The store is built from progress_, so progress_ must stay declared above it: members are
    // constructed in declaration order.
    VariableStore store_{progress_};
    InstallerPropertyTable table_;
    PropertyList property_list_;
    InstallerProgress handler_;
};

// ---- Over a fake function table ----

class FakeSession : public Session {
  protected:
    void SetUp() override {
        Session::SetUp();
        // Only non-null handlers are recorded. The handler and its context are kept for Send, and
        // each filter is appended, so a test can see how often, and with which filter, the session
        // registered.
        fake_.set_external_ui = [this](INSTALLUI_HANDLERA handler, DWORD filter, LPVOID context) {
            if (handler != nullptr) {
                handler_function_ = handler;
                handler_context_ = context;
                filters_.push_back(filter);
            }
            return INSTALLUI_HANDLERA{nullptr};
        };
        // Records the UI level the session asked for. It stays -1 when the session never sets one.
        fake_.set_internal_ui = [this](INSTALLUILEVEL level, HWND*) {
            internal_ui_ = level;
            return INSTALLUILEVEL_NONE;
        };
    }

    // Sends one message to the session's handler, as the installer would.
    int Send(UINT type, const char* text) {
        // Only valid once the session has registered its handler, which in these tests means from
        // inside a faked installer call.
        return handler_function_(handler_context_, type, text);
    }

    // Counts the fake's recorded calls of one function name. For example, it gives 0 when a
    // cancelled session never reached MsiInstallProductA.
    int CallsOf(const std::string& name) const {
        int count = 0;
        for (const std::string& call : fake_.Calls()) count += call == name;
        return count;
    }

    FakeMsi fake_;
    MsiBinding msi_{fake_};
    INSTALLUI_HANDLERA handler_function_ = nullptr;
    LPVOID handler_context_ = nullptr;
    std::vector<DWORD> filters_;
    int internal_ui_ = -1;
};

TEST_F(FakeSession, TheInstallerSeesTheTransferFileAndTheCommandLine) {
    // REMOVE and the lower-case addlocal must stay out of the transfer file. BIG's
    // 100000-character value must be written whole, and the recorded property's CR LF value must
    // be written raw.
    store_.Declare("REMOVE", "ALL", "test");
    store_.Declare("addlocal", "F1", "test");
    store_.Declare("MY_VAR", "mine", "test");
    store_.Declare("PASSWORD", "secret", "test");
    store_.Declare("BIG", std::string(100000, 'v'), "test");
    ::RecordProperty(table_, property_list_, "PNOTE_1", "a\r\nb");
    std::string transfer;
    std::string command_line;
    // The fake reads the transfer file during the installer call, because the session deletes it
    // afterwards (checked below).
    fake_.install_product = [&](LPCSTR, LPCSTR line) {
        transfer = ReadBytes(TransferPath(kProbeCode));
        command_line = line;
        return UINT{ERROR_SUCCESS};
    };
    const MsiSessionOutcome outcome = Run(Input(work_ + "setup.msi", kProbeCode), msi_);
    EXPECT_EQ(outcome.answer, 1) << outcome.error_text;
    EXPECT_EQ(outcome.error_text, "");

    // Each entry in the transfer file is a name, a value and "$ex", separated by CR LF. The header
    // may start with SourceDir and the data folder, or just with SourceDir.
    EXPECT_TRUE(transfer.starts_with("SourceDir\r\n" + work_ + "data\\\r\n$ex\r\n") ||
                transfer.starts_with("SourceDir\r\n"))
        << transfer.substr(0, 200);
    EXPECT_NE(transfer.find("\r\nPNOTE_1\r\na\r\nb\r\n$ex\r\n"), std::string::npos);
    EXPECT_NE(transfer.find("\r\nMY_VAR\r\nmine\r\n$ex\r\n"), std::string::npos);
    EXPECT_NE(transfer.find("\r\nBIG\r\n" + std::string(100000, 'v') + "\r\n$ex\r\n"),
              std::string::npos);
    // Removal and feature-selection names are left out even when declared, the lower-case addlocal
    // included.
    EXPECT_EQ(transfer.find("\r\nREMOVE\r\n"), std::string::npos);
    EXPECT_EQ(transfer.find("\r\naddlocal\r\n"), std::string::npos);
    EXPECT_FALSE(Exists(TransferPath(kProbeCode)));

    // No ALLUSERS is declared here, and the command line carries ALLUSERS="". The next test shows
    // that only the exact text TRUE gives ALLUSERS=1.
    EXPECT_TRUE(command_line.starts_with("ADDLOCAL=ALL ALLUSERS=\"\" ARPSYSTEMCOMPONENT=1 "))
        << command_line;
    EXPECT_NE(command_line.find(" REBOOT=R "), std::string::npos);
    // The UI level and message filter the session registers are pinned to these exact values.
    // There is exactly one registration with a handler.
    EXPECT_EQ(internal_ui_, 0x102);
    EXPECT_EQ(filters_, std::vector<DWORD>{0x7FDF});
    // The property table is empty after the run even though a property was recorded into it
    // before.
    EXPECT_TRUE(table_.Empty());
    EXPECT_TRUE(Exists(work_ + "data\\"));
}

TEST_F(FakeSession, AllUsersAndAnInstalledProduct) {
    struct Case {
        const char* all_users;
        INSTALLSTATE state;
        bool advertise;
        const char* prefix;
    };
    // Upper-case TRUE gives ALLUSERS=1 and lower-case true gives "". Advertising swaps ADDLOCAL
    // for ADVERTISE. An installed product gets REINSTALL=ALL with REINSTALLMODE=vomus even when
    // advertising was asked for. An advertised product is installed with ADDLOCAL as usual.
    for (const Case& c :
         {Case{"TRUE", INSTALLSTATE_UNKNOWN, false, "ADDLOCAL=ALL ALLUSERS=1 "},
          Case{"true", INSTALLSTATE_UNKNOWN, false, "ADDLOCAL=ALL ALLUSERS=\"\" "},
          Case{"TRUE", INSTALLSTATE_UNKNOWN, true, "ADVERTISE=ALL ALLUSERS=1 "},
          Case{"FALSE", INSTALLSTATE_DEFAULT, true,
               "REINSTALL=ALL REINSTALLMODE=vomus ALLUSERS=\"\" "},
          Case{"FALSE", INSTALLSTATE_ADVERTISED, false, "ADDLOCAL=ALL ALLUSERS=\"\" "}}) {
        store_.Declare("ALLUSERS", c.all_users, "test");
        fake_.query_product_state = [&](LPCSTR) { return c.state; };
        std::string command_line;
        fake_.install_product = [&](LPCSTR, LPCSTR line) {
            command_line = line;
            return UINT{ERROR_SUCCESS};
        };
        MsiSessionInput input = Input(work_ + "setup.msi", kProbeCode);
        input.advertise = c.advertise;
        EXPECT_EQ(Run(input, msi_).answer, 1);
        EXPECT_TRUE(command_line.starts_with(c.prefix)) << c.all_users << ": " << command_line;
    }
}

TEST_F(FakeSession, ADataFolderWhoseShortFormKeepsABlankIsQuoted) {
    // Wine gives no short form for a folder inside a Unix folder reached through Z:, and keeps
    // blanks in such long forms: a data folder there is passed quoted.
    std::string command_line;
    // Which form is expected depends on what ShortPathName gives on this system, so the
    // expectation is computed after the run.
    fake_.install_product = [&](LPCSTR, LPCSTR line) {
        command_line = line;
        return UINT{ERROR_SUCCESS};
    };
    MsiSessionInput input = Input(work_ + "setup.msi", kProbeCode);
    input.data_folder = work_ + "data with blank\\";
    ASSERT_EQ(Run(input, msi_).answer, 1);
    const std::optional<std::string> short_form = ShortPathName(input.data_folder);
    // A short form without blanks is passed unquoted. Otherwise SRCDIR is the quoted long form
    // followed by a blank, and SOURCELIST starts with the quoted folder followed by a semicolon.
    if (short_form && short_form->find(' ') == std::string::npos) {
        EXPECT_NE(command_line.find("SRCDIR=" + *short_form), std::string::npos) << command_line;
    } else {
        EXPECT_NE(command_line.find("SRCDIR=\"" + input.data_folder + "\" "), std::string::npos)
            << command_line;
        EXPECT_NE(command_line.find("SOURCELIST=\"" + input.data_folder + ";"), std::string::npos)
            << command_line;
    }
}

TEST_F(FakeSession, PatchModeAddsTheSourceTwiceThenAppliesThePatch) {
    std::vector<std::string> sources;
    // Each added source is recorded as product|user|source, with "(none)" standing for a null
    // user.
    fake_.source_list_add_source = [&](LPCSTR product, LPCSTR user, DWORD, LPCSTR source) {
        sources.push_back(std::string(product) + "|" + (user ? user : "(none)") + "|" + source);
        return UINT{ERROR_SUCCESS};
    };
    std::string patch;
    std::string command_line;
    // Starts from a type other than the expected INSTALLTYPE_DEFAULT, so the check below proves
    // the fake set it.
    INSTALLTYPE type = INSTALLTYPE_NETWORK_IMAGE;
    fake_.apply_patch = [&](LPCSTR package, LPCSTR install, INSTALLTYPE kind, LPCSTR line) {
        patch = package;
        EXPECT_EQ(install, nullptr);
        type = kind;
        command_line = line;
        return UINT{ERROR_SUCCESS_REBOOT_REQUIRED};
    };
    MsiSessionInput input = Input(work_ + "setup.msp", kProbeCode);
    input.mode = SessionMode::kPatch;
    // The source folder does not exist, and the session passes it on without checking.
    input.patch_source = "C:\\qor-no-such-patch-source\\";
    const MsiSessionOutcome outcome = Run(input, msi_);
    // The installer's reboot-required success becomes answer 2. Other tests show 1 for plain
    // success, 0 for cancel and -1 for failure.
    EXPECT_EQ(outcome.answer, 2) << outcome.error_text;
    EXPECT_EQ(patch, work_ + "setup.msp");
    EXPECT_EQ(type, INSTALLTYPE_DEFAULT);
    // In patch mode both SRCDIR and SRCDIREX take the patch source, each followed by a blank.
    EXPECT_EQ(command_line,
              "ADDLOCAL=ALL ALLUSERS=\"\" SRCDIR=C:\\qor-no-such-patch-source\\ "
              "SRCDIREX=C:\\qor-no-such-patch-source\\ ");
    // The source is added twice: first with a null user, then with a user text that contains the
    // current user name after a backslash.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], std::string(kProbeCode) + "|(none)|C:\\qor-no-such-patch-source\\");
    char user[257] = {};
    DWORD size = sizeof user;
    GetUserNameA(user, &size);
    EXPECT_TRUE(sources[1].starts_with(std::string(kProbeCode) + "|")) << sources[1];
    EXPECT_NE(sources[1].find(std::string("\\") + user + "|"), std::string::npos) << sources[1];
    // A patch goes only through the patch call, never through MsiInstallProductA, and the transfer
    // file is still removed.
    EXPECT_EQ(CallsOf("MsiInstallProductA"), 0);
    EXPECT_FALSE(Exists(TransferPath(kProbeCode)));
}

TEST_F(FakeSession, RemovalSetsItsPropertiesAndAsksForARestart) {
    store_.Declare("ALLUSERS", "TRUE", "test");
    std::vector<std::string> properties;
    std::string action;
    // A fixed handle of 42 lets the test check that each property is set on the opened package and
    // that the package handle is closed.
    fake_.open_package = [](LPCSTR, MSIHANDLE* handle) {
        *handle = 42;
        return UINT{ERROR_SUCCESS};
    };
    fake_.set_property = [&](MSIHANDLE handle, LPCSTR name, LPCSTR value) {
        EXPECT_EQ(handle, 42u);
        properties.push_back(std::string(name) + "=" + value);
        return UINT{ERROR_SUCCESS};
    };
    fake_.do_action = [&](MSIHANDLE, LPCSTR name) {
        action = name;
        return UINT{ERROR_SUCCESS};
    };
    // Only MSIRUNMODE_REBOOTATEND reports true, so the session sees a pending restart and answers
    // 2.
    fake_.get_mode = [](MSIHANDLE, MSIRUNMODE mode) { return mode == MSIRUNMODE_REBOOTATEND; };
    std::vector<MSIHANDLE> closed;
    fake_.close_handle = [&](MSIHANDLE handle) {
        closed.push_back(handle);
        return UINT{ERROR_SUCCESS};
    };
    MsiSessionInput input = Input(work_ + "setup.msi", kProbeCode);
    input.install = false;
    // Removal opens the package, sets its properties and runs the INSTALL action instead of
    // calling MsiInstallProductA.
    EXPECT_EQ(Run(input, msi_).answer, 2);
    EXPECT_EQ(action, "INSTALL");
    // Six properties are set. ALLUSERS=1 comes from the store's TRUE, followed by REMOVE=ALL, and
    // the last is REBOOT=R. The three in between are not pinned here.
    ASSERT_EQ(properties.size(), 6u);
    EXPECT_EQ(properties[0], "ALLUSERS=1");
    EXPECT_EQ(properties[1], "REMOVE=ALL");
    EXPECT_EQ(properties[5], "REBOOT=R");
    EXPECT_NE(std::find(closed.begin(), closed.end(), MSIHANDLE{42}), closed.end());
}

TEST_F(FakeSession, HandlerAnswersSilentlyAndKeepsProgress) {
    std::vector<int> answers;
    fake_.install_product = [&](LPCSTR, LPCSTR) {
        // Silent answers: an error, a warning or out-of-disk-space gets 1. A fatal exit, a source
        // request or an unknown kind gets 0. Action starts and progress messages get 1, even
        // malformed or null ones.
        answers.push_back(Send(INSTALLMESSAGE_ERROR | MB_OK, "Disk not ready."));
        answers.push_back(Send(INSTALLMESSAGE_WARNING, "Careful"));
        answers.push_back(Send(INSTALLMESSAGE_FATALEXIT, "Gone"));
        answers.push_back(Send(INSTALLMESSAGE_OUTOFDISKSPACE, "Full"));
        answers.push_back(Send(INSTALLMESSAGE_RESOLVESOURCE, "Where"));
        // The action text kept is the part after the action name's ". ": here "Copying files".
        answers.push_back(Send(INSTALLMESSAGE_ACTIONSTART, "Action 1:2:3: Copy. Copying files"));
        answers.push_back(Send(INSTALLMESSAGE_PROGRESS, "1: 0 2: 500 3: 1"));
        answers.push_back(Send(INSTALLMESSAGE_PROGRESS, "1: 2 2: 100"));
        answers.push_back(Send(INSTALLMESSAGE_PROGRESS, "1: x"));
        // The last reset's total of -2147483648 ends up as 2147483648 in both the handler and the
        // progress record. The total is therefore not held as a signed 32-bit value. The malformed
        // "1: x" and the null text change nothing.
        answers.push_back(Send(INSTALLMESSAGE_PROGRESS, "1: 0 2: -2147483648"));
        answers.push_back(Send(INSTALLMESSAGE_PROGRESS, nullptr));
        answers.push_back(Send(0x0F000000, "unknown kind"));
        return UINT{ERROR_INSTALL_FAILURE};
    };
    const MsiSessionOutcome outcome = Run(Input(work_ + "setup.msi", kProbeCode), msi_);
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(handler_.Total(), 2147483648);
    EXPECT_EQ(handler_.ActionText(), "Copying files");
    const ProgressRecord record = progress_.ReadProgress();
    EXPECT_EQ(record.text, "Copying files");
    EXPECT_EQ(record.maximum, 2147483648);
    // ERROR_INSTALL_FAILURE becomes answer -1 with that code's system text.
    EXPECT_EQ(outcome.answer, -1);
    EXPECT_EQ(outcome.error_text, SystemText(ERROR_INSTALL_FAILURE));
    EXPECT_FALSE(outcome.error_text.empty());
}

TEST_F(FakeSession, WithoutACodeTextTheLastInstallerErrorIsReported) {
    struct Case {
        std::vector<std::pair<UINT, const char*>> messages;
        const char* expected;
    };
    // When the code has no system text, the last error or fatal-exit text sent to the handler is
    // reported without its final period: "Last one." gives "Last one". With only a warning sent,
    // the fixed text "General setup failure" is reported.
    for (const Case& c :
         {Case{{{INSTALLMESSAGE_ERROR, "First."}, {INSTALLMESSAGE_FATALEXIT, "Last one."}},
               "Last one"},
          Case{{{INSTALLMESSAGE_WARNING, "Only a warning."}}, "General setup failure"}}) {
        fake_.install_product = [&](LPCSTR, LPCSTR) {
            for (const auto& [type, text] : c.messages) Send(type, text);
            return UINT{0x2FFFFFFF};  // a code without a system text
        };
        const MsiSessionOutcome outcome = Run(Input(work_ + "setup.msi", kProbeCode), msi_);
        EXPECT_EQ(outcome.answer, -1);
        EXPECT_EQ(outcome.error_text, c.expected);
    }
}

TEST_F(FakeSession, CancelDuringTheInstallationAnswersCancel) {
    int answer = -1;
    fake_.install_product = [&](LPCSTR, LPCSTR) {
        // Cancel is requested while the installer runs. The handler answers IDCANCEL to the next
        // message, and the user-exit code then gives answer 0.
        progress_.SetCancelRequested(true);
        answer = Send(INSTALLMESSAGE_ACTIONDATA, "File: a");
        return UINT{ERROR_INSTALL_USEREXIT};
    };
    const MsiSessionOutcome outcome = Run(Input(work_ + "setup.msi", kProbeCode), msi_);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(outcome.answer, 0);
}

TEST_F(FakeSession, CancelBeforeTheCallSkipsTheInstaller) {
    bool transfer_written = false;
    // The fake sees the transfer file already written when the package database is opened. Its
    // open failure does not turn the cancel into an error.
    fake_.open_database = [&](LPCSTR, LPCSTR, MSIHANDLE*) {
        transfer_written = Exists(TransferPath(kProbeCode));
        return UINT{ERROR_OPEN_FAILED};
    };
    // With cancel set before the run, the session writes and then removes the transfer file. It
    // neither registers a handler nor calls the installer, and answers 0.
    progress_.SetCancelRequested(true);
    const MsiSessionOutcome outcome = Run(Input(work_ + "setup.msi", kProbeCode), msi_);
    EXPECT_EQ(outcome.answer, 0);
    EXPECT_TRUE(transfer_written);
    EXPECT_FALSE(Exists(TransferPath(kProbeCode)));
    EXPECT_EQ(CallsOf("MsiInstallProductA"), 0);
    EXPECT_EQ(CallsOf("MsiSetExternalUIA"), 0);
}

TEST_F(FakeSession, EarlyEndsReportAnErrorAndLeaveNoTransferFile) {
    struct Case {
        const char* name;
        bool library_missing;
        const char* missing_function;
        const char* product_code;
        const char* expected;
    };
    // Each case ends with -1 and a fixed text before any transfer file is written. A product code
    // that climbs out of the temp folder is refused outright.
    for (const Case& c : {
             Case{"missing library", true, "", kProbeCode, "Library not found: msi.dll"},
             Case{"missing function", false, "MsiInstallProductA", kProbeCode,
                  "Function not found: msi.dll.MsiInstallProductA"},
             Case{"product code naming a folder", false, "", "..\\escape",
                  "The product code is not a file name: ..\\escape"},
         }) {
        fake_.library_missing = c.library_missing;
        // Cases with no missing function pass an empty name.
        fake_.missing_functions = {c.missing_function};
        FakeMsi& fake = fake_;
        // A fresh binding is built over the fake for each case, after the fake's library and
        // function settings are changed.
        MsiBinding msi(fake);
        const MsiSessionOutcome outcome = Run(Input(work_ + "setup.msi", c.product_code), msi);
        EXPECT_EQ(outcome.answer, -1) << c.name;
        EXPECT_EQ(outcome.error_text, c.expected) << c.name;
        EXPECT_FALSE(Exists(TransferPath(kProbeCode))) << c.name;
        EXPECT_FALSE(Exists(TempFolder() + "escape")) << c.name;
    }
}

// ---- Over Wine's msi.dll ----

class RealSession : public Session {
  protected:
    // Internal UI is turned off, and any probe product left installed is removed before and after
    // each test. Every real test therefore starts with the product absent.
    void SetUp() override {
        Session::SetUp();
        MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
        MsiConfigureProductA(kProbeCode, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT);
    }
    void TearDown() override {
        MsiConfigureProductA(kProbeCode, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT);
        Session::TearDown();
    }

    // The probe package puts this file under LOCALAPPDATA. Whether it exists shows whether an
    // install or a removal took effect.
    static std::string InstalledFile() {
        char folder[MAX_PATH] = {};
        GetEnvironmentVariableA("LOCALAPPDATA", folder, MAX_PATH);
        return std::string(folder) + "\\QorSessionProbe\\probe.txt";
    }

    // One value of the Property table of a package.
    static std::string PropertyOf(const std::string& package, const std::string& name) {
        // Opens the package read-only and gives "!open" when that fails. It gives "!missing" when
        // the view or fetch finds no row. The value is read into a 512-byte buffer.
        MSIHANDLE database = 0;
        if (MsiOpenDatabaseA(package.c_str(), MSIDBOPEN_READONLY, &database) != 0) return "!open";
        std::string value = "!missing";
        MSIHANDLE view = 0;
        const std::string query = "SELECT `Value` FROM `Property` WHERE `Property`='" + name + "'";
        if (MsiDatabaseOpenViewA(database, query.c_str(), &view) == 0 &&
            MsiViewExecute(view, 0) == 0) {
            MSIHANDLE record = 0;
            if (MsiViewFetch(view, &record) == 0) {
                char text[512] = {};
                DWORD size = sizeof text;
                MsiRecordGetStringA(record, 1, text, &size);
                value = text;
                MsiCloseHandle(record);
            }
            MsiViewClose(view);
            MsiCloseHandle(view);
        }
        MsiCloseHandle(database);
        return value;
    }

    // Gives the Attributes of the first Component row, or -1 when the database, view or fetch
    // fails.
    static int ComponentAttributes(const std::string& package) {
        MSIHANDLE database = 0;
        if (MsiOpenDatabaseA(package.c_str(), MSIDBOPEN_READONLY, &database) != 0) return -1;
        int attributes = -1;
        MSIHANDLE view = 0;
        if (MsiDatabaseOpenViewA(database, "SELECT `Attributes` FROM `Component`", &view) == 0 &&
            MsiViewExecute(view, 0) == 0) {
            MSIHANDLE record = 0;
            if (MsiViewFetch(view, &record) == 0) {
                attributes = MsiRecordGetInteger(record, 1);
                MsiCloseHandle(record);
            }
            MsiViewClose(view);
            MsiCloseHandle(view);
        }
        MsiCloseHandle(database);
        return attributes;
    }

    // Gives an integer property as decimal text and any other type from the text buffer. "!open"
    // means the summary could not be read.
    static std::string SummaryText(const std::string& package, UINT property) {
        MSIHANDLE summary = 0;
        if (MsiGetSummaryInformationA(0, package.c_str(), 0, &summary) != 0) return "!open";
        UINT type = 0;
        INT integer = 0;
        FILETIME time{};
        char text[256] = {};
        DWORD size = sizeof text;
        MsiSummaryInfoGetPropertyA(summary, property, &type, &integer, &time, text, &size);
        MsiCloseHandle(summary);
        return type == 3 /* VT_I4 */ ? std::to_string(integer) : std::string(text);
    }

    // Copies the file to the artifact folder for later viewing. A failed copy is ignored.
    void LeaveForInspection(const std::string& package, const std::string& name) {
        CopyFileA(package.c_str(), qortest::ArtifactPath(name).c_str(), FALSE);
    }
};

TEST_F(RealSession, InstallsRepairsAndRemovesThePackage) {
    ::RecordProperty(table_, property_list_, "PROBEVALUE", "it's");
    ::RecordProperty(table_, property_list_, "A0000000A", "TRUE");
    // PROBEVALUE carries a quote. After the install, the package's Property table holds it with
    // the quote written as $QUOTE$, while A0000000A stays TRUE.
    const std::string package = CopyPackage("session_probe.msi");
    const std::string log = work_ + "logs\\setup.log";
    MsiSessionInput input = Input(package, kProbeCode);
    // The session's log is written to this path, in a logs folder that does not exist yet.
    input.log_setting = log;

    const MsiSessionOutcome installed = Run(input, SystemMsi());
    ASSERT_EQ(installed.answer, 1) << installed.error_text;
    EXPECT_EQ(MsiQueryProductStateA(kProbeCode), INSTALLSTATE_DEFAULT);
    EXPECT_TRUE(Exists(InstalledFile()));
    EXPECT_EQ(PropertyOf(package, "PROBEVALUE"), "it$QUOTE$s");
    EXPECT_EQ(PropertyOf(package, "A0000000A"), "TRUE");
    EXPECT_TRUE(table_.Empty());
    EXPECT_FALSE(Exists(TransferPath(kProbeCode)));
    EXPECT_EQ(SummaryText(package, 15), "10");  // the word count keeps its cabinet bit

    // The log: the session's header in UTF-16, then the installer's own log of the session.
    const std::string bytes = ReadBytes(log);
    // The header is UTF-16LE: "=== Session" is 11 characters, so 22 bytes. The lengths are given
    // explicitly because the literals contain zero bytes. "MSI Directory" likewise takes 26 bytes.
    const std::string first_line("=\0=\0=\0 \0S\0e\0s\0s\0i\0o\0n\0", 22);
    EXPECT_EQ(bytes.substr(0, first_line.size()), first_line);
    const std::string end_of_header = std::string("M\0S\0I\0 \0D\0i\0r\0e\0c\0t\0o\0r\0y\0", 26);
    const std::size_t header_end = bytes.find(end_of_header);
    ASSERT_NE(header_end, std::string::npos);
    // Wine logs the installation's outcome messages, with the product name, in 8-bit text.
    EXPECT_NE(bytes.find("Qor Session Probe", header_end), std::string::npos);
    // No separate ".installer" log is left beside the session's log.
    EXPECT_FALSE(Exists(log + ".installer"));
    LeaveForInspection(log, "msi_session_install.log");

    // Installed already: the same session repairs it.
    const MsiSessionOutcome repaired = Run(Input(package, kProbeCode), SystemMsi());
    // A second run of the same input on the installed product succeeds, and the product stays
    // installed.
    EXPECT_EQ(repaired.answer, 1) << repaired.error_text;
    EXPECT_EQ(MsiQueryProductStateA(kProbeCode), INSTALLSTATE_DEFAULT);

    // A removal run answers 1, leaves the product state unknown and deletes the installed file.
    MsiSessionInput removal = Input(package, kProbeCode);
    removal.install = false;
    const MsiSessionOutcome removed = Run(removal, SystemMsi());
    EXPECT_EQ(removed.answer, 1) << removed.error_text;
    EXPECT_EQ(MsiQueryProductStateA(kProbeCode), INSTALLSTATE_UNKNOWN);
    EXPECT_FALSE(Exists(InstalledFile()));
}

// A false launch condition makes the installer fail. The session reports -1 with
// ERROR_INSTALL_FAILURE's system text, installs nothing and removes the transfer file.
TEST_F(RealSession, AFalseLaunchConditionFailsWithTheCodeText) {
    const std::string package = CopyPackage("refused_probe.msi");
    const MsiSessionOutcome outcome = Run(Input(package, kRefusedCode), SystemMsi());
    EXPECT_EQ(outcome.answer, -1);
    EXPECT_EQ(outcome.error_text, SystemText(ERROR_INSTALL_FAILURE));
    EXPECT_NE(MsiQueryProductStateA(kRefusedCode), INSTALLSTATE_DEFAULT);
    EXPECT_FALSE(Exists(TransferPath(kRefusedCode)));
}

TEST_F(RealSession, AGarbagePatchIsAClearFailure) {
    // A file that is not a patch package fails the patch call with ERROR_FUNCTION_FAILED's system
    // text.
    const std::string patch = work_ + "setup.msp";
    ASSERT_TRUE(WriteNewFile(patch, "this is not a patch package").ok);
    MsiSessionInput input = Input(patch, kProbeCode);
    input.mode = SessionMode::kPatch;
    input.patch_source = work_;
    const MsiSessionOutcome outcome = Run(input, SystemMsi());
    EXPECT_EQ(outcome.answer, -1);
    EXPECT_EQ(outcome.error_text, SystemText(ERROR_FUNCTION_FAILED));
}

TEST_F(RealSession, DatabaseEditsFollowThePlatformAndTheNewInstance) {
    // The installer is not called (cancel before the call); the edits before it are made.
    progress_.SetCancelRequested(true);
    struct Case {
        const char* source;
        const char* platform;
        const char* artifact;
        const char* template_text;
        int attributes;
    };
    // Each package is converted to the other platform. The template becomes "x64;1033" or
    // "Intel;1033", and the component attributes differ by 0x100 (0x104 against 0x004). The word
    // count stays 10 in both cases.
    for (const Case& c :
         {Case{"session_probe.msi", "x64", "edited_x64_on_intel.msi", "x64;1033", 0x104},
          Case{"session_probe_x64.msi", "Win32", "edited_win32_on_x64.msi", "Intel;1033", 0x004}}) {
        const std::string package = CopyPackage(c.source);
        MsiSessionInput input = Input(package, kProbeCode);
        input.platform = c.platform;
        EXPECT_EQ(Run(input, SystemMsi()).answer, 0);
        EXPECT_EQ(SummaryText(package, 7), c.template_text) << c.source;
        EXPECT_EQ(ComponentAttributes(package), c.attributes) << c.source;
        EXPECT_EQ(SummaryText(package, 15), "10") << c.source;
        LeaveForInspection(package, c.artifact);
    }

    // A new instance with an empty property table: new ProductCode and revision.
    const std::string package = CopyPackage("session_probe.msi");
    // With new_instance set and an empty property table, the package's ProductCode and summary
    // revision (property 9) take the input's codes. The outcome names the package as the modified
    // database.
    MsiSessionInput input = Input(package, "{0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0}");
    input.revision_code = "{ABCDEF01-2345-4678-9ABC-DEF012345678}";
    input.new_instance = true;
    ASSERT_TRUE(table_.Empty());
    const MsiSessionOutcome outcome = Run(input, SystemMsi());
    EXPECT_EQ(outcome.answer, 0);
    EXPECT_EQ(outcome.modified_database, package);
    EXPECT_EQ(PropertyOf(package, "ProductCode"), "{0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0}");
    EXPECT_EQ(SummaryText(package, 9), "{ABCDEF01-2345-4678-9ABC-DEF012345678}");
    LeaveForInspection(package, "edited_new_instance.msi");
}

}  // namespace
