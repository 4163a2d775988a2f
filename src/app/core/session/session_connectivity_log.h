#pragma once
// One line per online/offline decision of the session: printed as
// "[Session] <line>" and handed, without the prefix, to the hook that the
// offline debug log sets while it runs.

#include <QString>

#include <functional>

void logSessionConnectivity(const QString& line);
void setSessionConnectivityLogHook(std::function<void(const QString&)> hook);
