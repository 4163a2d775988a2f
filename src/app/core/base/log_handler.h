#pragma once
// The one message handler of the client: every log line passes through it and
// loses tokens, passwords and keys on the way; QML errors and exceptions the
// host caught go to the sink as well (the root gives the device issue log).

#include <QString>

#include <functional>

QString redactSecrets(const QString& line);
void installLogHandler(std::function<void(const QString&)> frameworkErrorSink = {});
