#pragma once
// One installation of the client for the diagnostic logs: a container over
// files in a folder of its own, on a virtual clock, talking to the dev server
// when given one. A second installation over the same folder is a restart.

#include "await_task.h"
#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/offline.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "core/shell/offline_banner.h"
#include "fake_clock.h"
#include "platform/credential_store.h"
#include "services/diagnostics/device_issue_log_notifier.h"

#include <QTest>
#include <QUrl>

class DiagnosticsInstallation {
public:
    DiagnosticsInstallation(const QString& dir, FakeClock& clock, const QUrl& server = {}) {
        Prefs::overridePath(dir + "/prefs.ini");
        container.overrideWith(clockProvider, std::make_unique<ClockHolder>(clock));
        container.overrideWith(
            apiProvider,
            std::make_unique<ApiClient>(server.isEmpty() ? QStringLiteral("http://127.0.0.1:9")
                                                         : server.toString()));
        container.overrideWith(appSecureStorageProvider,
                               std::make_unique<AppSecureStorage>(
                                   createPlatformCredentialStore(dir + "/secure_storage.dat")));
        LocalDbOptions options;
        options.path = dir + "/quillo.db";
        container.overrideWith(localDbProvider, std::make_unique<LocalDb>(options));
        // As the root does: the HTTP client's failures go to the issue log.
        api().setFailureSink(&DeviceIssueLog::recordApiError);
        // Offscreen windows on a busy machine draw slowly now and then; only
        // the slow-frame tests give their windows the focus that lets such
        // frames into the log.
        container.read(windowFocusedProvider).set(false);
    }

    SessionNotifier& session() { return container.read(sessionProvider); }
    ApiClient& api() { return container.read(apiProvider); }
    SocketService& socket() { return container.read(socketProvider); }
    DeviceIssueLogNotifier& issueLog() { return container.read(deviceIssueLogProvider); }

    // Brings the issue log up and waits until its stored entries are read.
    void startIssueLog() {
        container.read(deviceIssueLogBootstrapProvider);
        ASSERT_TRUE(QTest::qWaitFor([&] { return issueLog().isLoaded(); }, 5000));
    }
    // Signed in, with the socket connected.
    void signIn(const char* email, const char* password) {
        auto& connected = container.read(socketConnectedProvider);
        awaitTask(session().whenStarted());
        awaitTask(session().login(email, password));
        ASSERT_TRUE(QTest::qWaitFor([&] { return connected.state(); }, 10000));
    }

    ProviderContainer container;
};

// Lets records travel through the facade's and the log's queues.
inline void settleRecords() {
    for (int i = 0; i < 3; ++i) FakeClock::settle();
}
