/*
 * Asks Windows Installer through the msi binding whether a product is installed and whether its
 * package code matches a given one.
 */
#include "product_queries.h"

#include <vector>

namespace {

constexpr DWORD kPackageCodeBuffer = 260;

// Lower case in the system code page, as the codes are compared.
std::string Lower(std::string text) {
    // CharLowerBuffA lowers the characters in place.
    if (!text.empty()) CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

}  // namespace

bool IsProductInstalled(MsiBinding& msi, const std::string& product_code) {
    return msi.MsiQueryProductStateA(product_code.c_str()) == INSTALLSTATE_DEFAULT;
}

PackageMatch CompareInstalledPackage(MsiBinding& msi, const std::string& product_code,
                                     const std::string& package_code) {
    std::vector<char> buffer(kPackageCodeBuffer, '\0');
    DWORD size = kPackageCodeBuffer;
    const UINT result =
        msi.MsiGetProductInfoA(product_code.c_str(), "PackageCode", buffer.data(), &size);
    // A size of 260 or more means the code did not fit in the buffer, so the answer is a failed
    // query.
    if (result != ERROR_SUCCESS || size >= kPackageCodeBuffer) return PackageMatch::kQueryFailed;
    const std::string installed(buffer.data(), size);
    return Lower(installed) == Lower(package_code) ? PackageMatch::kSame : PackageMatch::kDifferent;
}
