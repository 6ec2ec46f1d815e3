#pragma once

// Whether the user runs as an administrator (IsUserAnAdmin). Under Wine the answer is always
// yes; code that must reach the other branch takes the answer through a seam of its own.
bool UserIsAdministrator();
