#pragma once
// The client's data folder holds secrets and private messages: the folder is
// for its user only (0700) and so is every file the client writes there
// (0600), whichever part of the client or another program made them first.
// Failures are left to the caller's own write to report.

#include <QString>

// Creates the folder when missing and makes it the user's alone.
bool makePrivateFolder(const QString& folder);

// Makes an existing file the user's alone; creates it empty (and private)
// when `create` is set and it does not exist yet, so that whatever writes it
// next keeps those permissions.
bool makePrivateFile(const QString& path, bool create = false);
