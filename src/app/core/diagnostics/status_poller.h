#pragma once
// One server figure (a JSON object from a GET) kept current while someone
// looks at it: fetched, then fetched again 2 s after each answer ends, so a
// slow answer delays the next poll and two never overlap. A failure before
// the first answer stops the polling and shows as failed; a later failure
// keeps the last answer. Stopping (or destroying the poller) ends the loop.

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;
class Clock;

class StatusPoller : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 2000;

    enum class Status { idle, loading, data, failed };

    StatusPoller(ApiClient& api, Clock& clock, QString path, QObject* parent = nullptr);
    ~StatusPoller() override;

    // Starts polling afresh (forgetting the last answer); a running loop ends.
    void start();
    void stop();
    bool running() const { return m_running; }

    Status status() const { return m_status; }
    const QJsonObject& value() const { return m_value; }
    QString error() const { return m_error; }

signals:
    // After every poll that changed what is shown, and on start and stop.
    void changed();

private:
    struct Run;
    static QCoro::Task<void> loop(std::shared_ptr<Run> run);
    // False when the loop should end.
    bool deliver(std::optional<QJsonObject> value, QString error);

    ApiClient& m_api;
    Clock& m_clock;
    QString m_path;
    std::shared_ptr<Run> m_run;
    bool m_running = false;
    Status m_status = Status::idle;
    QJsonObject m_value;
    QString m_error;
};
