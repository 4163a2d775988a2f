/*
 * Runs the local database on a thread of its own. LocalDb lives with its caller and posts
 * functions to a context object on that thread, where they run one after another against the
 * LocalDbConnection. init() opens the connection there and reports through a future. The statement
 * helpers below turn SQL errors into LocalDbFailure exceptions, and the destructor drains the
 * queue before the thread ends.
 */
#include "core/db/local_db.h"

#include "core/base/clock.h"
#include "core/db/local_db_connection.h"
#include "core/db/local_db_life.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>

Q_LOGGING_CATEGORY(lcLocalDb, "quillo.localdb")

void logLocalDbFailure(const char* operation, const QString& error) {
    // The two-argument arg() fills both places in one pass, so a "%1" inside the error text is
    // left as it is.
    qCWarning(lcLocalDb).noquote()
        << QStringLiteral("LocalDb %1 failed: %2").arg(QLatin1String(operation), error);
}

QString LocalDb::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("quillo.db"));
}

// The path and the clock must be read before options is moved into the connection. Members are
// initialised in the order of their declaration, so both have to be declared ahead of
// m_connection.
LocalDb::LocalDb(LocalDbOptions options)
    : m_path(options.path.isEmpty() ? defaultPath() : options.path)
    , m_clock(options.clock ? options.clock : &Clock::system())
    , m_connection(std::make_unique<LocalDbConnection>(m_path, std::move(options)))
    , m_thread(std::make_unique<QThread>())
    , m_context(std::make_unique<QObject>()) {
    m_thread->setObjectName(QStringLiteral("LocalDb"));
    // Functions invoked on the context run on the thread it belongs to; without this move they
    // would run on the caller's.
    m_context->moveToThread(m_thread.get());
    m_thread->start();
}

namespace {

// The map has no lock, so localDbLife() and the destructor must run on the same thread.
QHash<const LocalDb*, std::shared_ptr<bool>>& localDbLives() {
    static QHash<const LocalDb*, std::shared_ptr<bool>> lives;
    return lives;
}

}  // namespace

// The flag is made when first asked for and shared by later callers. A holder can read it after
// the LocalDb is gone, when it says false.
std::shared_ptr<const bool> localDbLife(const LocalDb* db) {
    auto& lives = localDbLives();
    auto it = lives.find(db);
    if (it == lives.end()) it = lives.insert(db, std::make_shared<bool>(true));
    return *it;
}

LocalDb::~LocalDb() {
    // Taking the entry out also means that a later LocalDb at the same address gets a fresh flag.
    // There is none to clear if nobody asked.
    if (auto life = localDbLives().take(this)) *life = false;
    // Queued work runs in order, so this waits for every operation already
    // asked for, then closes the connection on the thread that made it.
    LocalDbConnection* connection = m_connection.release();
    // This blocks until the worker has run the function, so a LocalDb must not be destroyed on its
    // own worker thread: the wait would never end.
    QMetaObject::invokeMethod(
        m_context.get(), [connection]() { delete connection; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    // Destroying a QThread that still runs aborts the program, so the members may go only after
    // this returns.
    m_thread->wait();
}

qint64 LocalDb::nowMs() const {
    return m_clock->now().toMSecsSinceEpoch();
}

void LocalDb::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(m_context.get(), std::move(fn), Qt::QueuedConnection);
}

// Not a coroutine itself: the opening is queued at the call, before anyone awaits the task.
QCoro::Task<bool> LocalDb::init() {
    // Shared because std::function needs a copyable callable and QPromise can only be moved.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    LocalDbConnection* connection = m_connection.get();
    post([promise, connection]() {
        // A repeated init() keeps the open connection and answers true; after a failure it tries
        // again.
        if (!connection->isOpen()) {
            try {
                connection->open();
            } catch (const std::exception& e) {
                // A failed opening is logged and becomes a false result instead of an exception in
                // the thread's event loop.
                qCWarning(lcLocalDb).noquote()
                    << QStringLiteral("LocalDb unavailable: %1").arg(QString::fromUtf8(e.what()));
            }
        }
        promise->addResult(connection->isOpen());
        promise->finish();
    });
    return awaitLocalDb(std::move(future));
}

// ---- LocalDbConnection: statement helpers ----

LocalDbConnection::LocalDbConnection(QString path, LocalDbOptions options)
    : m_path(std::move(path))
    , m_options(std::move(options))
    , m_connectionName(
          QStringLiteral("quillo_localdb_%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

LocalDbConnection::~LocalDbConnection() {
    closeConnection();
}

QSqlDatabase LocalDbConnection::database() const {
    // The false keeps Qt from opening the connection as a side effect of the lookup.
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery LocalDbConnection::prepare(const QString& sql) {
    QSqlQuery query(database());
    // Rows can then be read only once, front to back, which spares Qt from caching them.
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        const QSqlError error = query.lastError();
        throw LocalDbFailure(error.text(), error.nativeErrorCode().toInt());
    }
    return query;
}

void LocalDbConnection::exec(QSqlQuery& query) {
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        throw LocalDbFailure(error.text(), error.nativeErrorCode().toInt());
    }
}

bool LocalDbConnection::next(QSqlQuery& query) {
    if (query.next()) return true;
    // QSqlQuery::next() returns false both after the last row and on an error; without this check
    // a broken read would look like a shorter result.
    const QSqlError error = query.lastError();
    if (error.isValid()) throw LocalDbFailure(error.text(), error.nativeErrorCode().toInt());
    return false;
}

// Values are bound by position, so their order must match the placeholders in the statement.
QSqlQuery LocalDbConnection::run(const QString& sql, const QVariantList& values) {
    QSqlQuery query = prepare(sql);
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    exec(query);
    return query;
}

void LocalDbConnection::rollbackQuietly() {
    QSqlQuery query(database());
    // Bypasses exec() above, so a ROLLBACK that fails, for instance with no transaction open,
    // throws nothing.
    query.exec(QStringLiteral("ROLLBACK"));
}

QVariantMap LocalDbConnection::rowMap(const QSqlQuery& query) {
    const QSqlRecord record = query.record();
    QVariantMap map;
    for (int i = 0; i < record.count(); ++i) {
        // When two columns share a name, the later one wins; a join needs aliases to keep both.
        map.insert(record.fieldName(i), record.value(i));
    }
    return map;
}

QVariant LocalDbConnection::nullableText(const std::optional<QString>& text) {
    // A null QVariant is stored as SQL NULL, which keeps "no text" apart from an empty string;
    // optionalText() makes the same distinction when reading.
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

std::optional<QString> LocalDbConnection::optionalText(const QVariant& value) {
    if (value.isNull()) {
        return std::nullopt;
    }
    return value.toString();
}

// Creating the service starts its thread but opens no database; that waits for init().
const Provider<LocalDb> localDbProvider{
    [](ProviderContainer&) { return std::make_unique<LocalDb>(); }};
