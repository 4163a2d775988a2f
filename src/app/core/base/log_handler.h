#pragma once
// The one message handler of the client: every log line passes through it and
// loses tokens, passwords and keys on the way; QML errors are also recorded
// in the device issue log.

#include <QString>

QString redactSecrets(const QString& line);
void installLogHandler();
