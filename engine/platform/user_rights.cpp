#include "user_rights.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

bool UserIsAdministrator() {
    return IsUserAnAdmin() != FALSE;
}
