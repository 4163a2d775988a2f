#pragma once
// The one folder downloaded updates live in, shared by the update feature
// and the storage screen, and the names in it that a download or an install
// hand-off is using right now, which a storage clean-up must leave alone.

#include <QString>
#include <QStringList>

// The folder, created when missing: "Quillo\updates" under LOCALAPPDATA on
// Windows (beside the executable without it), "updates" in the client's
// local data folder elsewhere.
QString appUpdatesDirectory();
// Tests: another folder for this process (empty: the default again).
void setAppUpdatesDirectoryOverride(const QString& folder);

// Names inside the updates folder that are in use. Safe from any thread:
// the storage clean-up asks from its worker.
namespace UpdatesInUse {
void acquire(const QString& fileName);
void release(const QString& fileName);
bool contains(const QString& fileName);
QStringList names();
}  // namespace UpdatesInUse

// Holds a name in use for its lifetime.
class UpdatesFileHold {
public:
    explicit UpdatesFileHold(QString fileName);
    ~UpdatesFileHold();
    UpdatesFileHold(const UpdatesFileHold&) = delete;
    UpdatesFileHold& operator=(const UpdatesFileHold&) = delete;

private:
    QString m_name;
};
