// The binding of msi.dll and the product queries over it: the fake function table for the
// failures and the answers Windows Installer can give, Wine's msi.dll for the real library, and
// the system library loader against a library planted beside the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_msi.h"
#include "msi_binding.h"
#include "product_queries.h"

namespace {

constexpr char kProduct[] = "{5B0C3E1A-6F2D-4C8B-9A7E-1D2C3B4A5F61}";
constexpr char kPackage[] = "{ABCDEF01-2345-4678-9ABC-DEF012345678}";

// Runs the call and returns the message of the LateBindError it throws, or "(no error)" when it
// returns normally. Exceptions of any other type pass through to the test.
std::string BindingError(const std::function<void()>& call) {
    try {
        call();
    } catch (const LateBindError& error) {
        return error.what();
    }
    return "(no error)";
}

// Each fake binding fails differently: one cannot load the library at all, the other loads it but
// lacks a single export. The error text names the library and, for a missing export, the function
// as "msi.dll.Name".
TEST(MsiBinding, MissingLibraryAndFunctionRaiseTheirMessages) {
    FakeMsi missing_library;
    missing_library.library_missing = true;
    MsiBinding without(missing_library);
    EXPECT_EQ(BindingError([&] { IsProductInstalled(without, kProduct); }),
              "Library not found: msi.dll");

    FakeMsi missing_function;
    missing_function.missing_functions = {"MsiGetProductInfoA"};
    MsiBinding partial(missing_function);
    EXPECT_EQ(BindingError([&] { CompareInstalledPackage(partial, kProduct, kPackage); }),
              "Function not found: msi.dll.MsiGetProductInfoA");
    // IsProductInstalled needs only MsiQueryProductStateA, so the missing MsiGetProductInfoA does
    // not affect it. Functions are looked up one at a time when first called, not all together at
    // binding time.
    EXPECT_EQ(BindingError([&] { IsProductInstalled(partial, kProduct); }), "(no error)");
}

// Two queries and one close must give one library load and one lookup per function, while every
// call still reaches the fake. The fake's `Calls` list shows that calls are not cached.
TEST(MsiBinding, ASlotIsFilledOnceAndTheLibraryLoadedOnce) {
    FakeMsi fake;
    fake.query_product_state = [](LPCSTR) { return INSTALLSTATE_DEFAULT; };
    MsiBinding msi(fake);
    EXPECT_TRUE(IsProductInstalled(msi, kProduct));
    EXPECT_TRUE(IsProductInstalled(msi, kProduct));
    // Calls through the binding directly, so that a second function slot is filled from the
    // library already loaded.
    msi.MsiCloseHandle(0);
    EXPECT_EQ(fake.loads, 1);
    EXPECT_EQ(fake.lookups["MsiQueryProductStateA"], 1);
    EXPECT_EQ(fake.lookups["MsiCloseHandle"], 1);
    EXPECT_EQ(fake.Calls(), (std::vector<std::string>{"MsiQueryProductStateA",
                                                      "MsiQueryProductStateA", "MsiCloseHandle"}));
}

// A failed load is not remembered: once the fake library becomes available, the next call loads
// it, so `loads` counts both attempts.
TEST(MsiBinding, AFailedLoadIsTriedAgainAtTheNextCall) {
    FakeMsi fake;
    fake.library_missing = true;
    MsiBinding msi(fake);
    EXPECT_EQ(BindingError([&] { msi.MsiQueryProductStateA(kProduct); }),
              "Library not found: msi.dll");
    fake.library_missing = false;
    fake.query_product_state = [](LPCSTR) { return INSTALLSTATE_ABSENT; };
    EXPECT_EQ(msi.MsiQueryProductStateA(kProduct), INSTALLSTATE_ABSENT);
    EXPECT_EQ(fake.loads, 2);
}

// Only INSTALLSTATE_DEFAULT counts as installed; advertised, absent, unknown, invalid-argument and
// even LOCAL all answer false. A fresh fake and binding per case keep one case's answer out of the
// next.
TEST(ProductQueries, OnlyTheDefaultStateIsInstalled) {
    const struct {
        INSTALLSTATE state;
        bool installed;
    } cases[] = {
        {INSTALLSTATE_DEFAULT, true},     {INSTALLSTATE_ADVERTISED, false},
        {INSTALLSTATE_ABSENT, false},     {INSTALLSTATE_UNKNOWN, false},
        {INSTALLSTATE_INVALIDARG, false}, {INSTALLSTATE_LOCAL, false},
    };
    for (const auto& c : cases) {
        FakeMsi fake;
        std::string asked;
        fake.query_product_state = [&](LPCSTR product) {
            asked = product;
            return c.state;
        };
        MsiBinding msi(fake);
        // Streaming `c.state` names the failing case in the test output.
        EXPECT_EQ(IsProductInstalled(msi, kProduct), c.installed) << c.state;
        EXPECT_EQ(asked, kProduct);
    }
}

// The binding passes a 260-character buffer and that size, and reads back the size the fake
// reports. `reported_size` lets a case report a size other than the text's length.
TEST(ProductQueries, PackageCodesAreComparedInLowerCase) {
    const std::string lower = "{abcdef01-2345-4678-9abc-def012345678}";
    const struct {
        const char* name;
        UINT result;
        std::string installed;
        DWORD reported_size;  // 0: the length of `installed`
        PackageMatch match;
    } cases[] = {
        {"same", ERROR_SUCCESS, kPackage, 0, PackageMatch::kSame},
        {"case differs", ERROR_SUCCESS, lower, 0, PackageMatch::kSame},
        {"differs", ERROR_SUCCESS, "{00000000-2345-4678-9ABC-DEF012345678}", 0,
         PackageMatch::kDifferent},
        {"unknown product", ERROR_UNKNOWN_PRODUCT, "", 0, PackageMatch::kQueryFailed},
        {"too long", ERROR_MORE_DATA, "", 300, PackageMatch::kQueryFailed},
        {"size past the buffer", ERROR_SUCCESS, kPackage, 260, PackageMatch::kQueryFailed},
    };
    for (const auto& c : cases) {
        FakeMsi fake;
        fake.get_product_info = [&](LPCSTR product, LPCSTR property, LPSTR value, LPDWORD size) {
            EXPECT_STREQ(product, kProduct);
            EXPECT_STREQ(property, "PackageCode");
            EXPECT_EQ(*size, 260u);
            // lstrcpynA copies at most 259 characters plus the terminator, so the fake never
            // writes past the buffer it was given.
            if (c.result == ERROR_SUCCESS) lstrcpynA(value, c.installed.c_str(), 260);
            *size = c.reported_size != 0 ? c.reported_size
                                         : static_cast<DWORD>(c.installed.size());
            return c.result;
        };
        MsiBinding msi(fake);
        EXPECT_EQ(CompareInstalledPackage(msi, kProduct, kPackage), c.match) << c.name;
    }
}

// Asked through the real library about a product it has no record of, the installer reports it as
// not installed, and the package-code query fails instead of comparing.
TEST(ProductQueries, WinesInstallerKnowsNoSuchProduct) {
    EXPECT_FALSE(IsProductInstalled(SystemMsi(), "{00000000-1111-2222-3333-444444444444}"));
    EXPECT_EQ(CompareInstalledPackage(SystemMsi(), "{00000000-1111-2222-3333-444444444444}",
                                      kPackage),
              PackageMatch::kQueryFailed);
}

TEST(SystemLibraryLoader, APlantedLibraryBesideTheProgramIsNotLoaded) {
    // Found by the bare name (the program's folder comes first in the search order) ...
    HMODULE bare = LoadLibraryA("qorplanted.dll");
    ASSERT_NE(bare, nullptr);
    // The library is freed and checked to be unloaded, so the loader's later refusal cannot be
    // hidden by a module already in the process.
    FreeLibrary(bare);
    ASSERT_EQ(GetModuleHandleA("qorplanted.dll"), nullptr);
    // ... but the binding loads only from the system folder.
    EXPECT_EQ(SystemLibraryLoader().Load("qorplanted.dll"), nullptr);
    EXPECT_EQ(BindingError([] {
                  LateBoundLibrary library("qorplanted.dll");
                  library.Resolve("PlantedMarker");
              }),
              "Library not found: qorplanted.dll");
    // The system folder's msi.dll still loads, which shows that the null answer above comes from
    // where the loader searches, not from a loader that loads nothing.
    EXPECT_NE(SystemLibraryLoader().Load("msi.dll"), nullptr);
}

}  // namespace
