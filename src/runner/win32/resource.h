#pragma once
// Resource identifiers of quillo.exe.

#define IDI_APP_ICON 101

#define QUILLO_VERSION_NUMBER 1, 6, 3, 10603
#define QUILLO_VERSION_TEXT "1.6.3+10603"
