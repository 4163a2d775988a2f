#pragma once
// What the emoji views of QML need from C++: asset URLs and frames read from
// each animation's JSON (once per asset), the still verdict of a thumbnail,
// and the rows of the picker panels.

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QVariantList>

#include <memory>

// Columns of an emoji grid for the width it has: 44 px cells with 2 px gaps,
// 5 to 8 columns.
int emojiGridColumnCount(double availableWidth);

// The frames and files of the animated emoji, for the players.
class EmojiAssets : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(EmojiAssets)
    QML_SINGLETON
public:
    explicit EmojiAssets(QObject* parent = nullptr);

    // The URL a player or an image loads an "assets/..." path from.
    Q_INVOKABLE QUrl url(const QString& assetPath) const;
    // The animation of a pack's emoji ("" for an empty id).
    Q_INVOKABLE QString assetFor(const QString& packId, const QString& id) const;
    // Frames of the animation's composition; -1 when it cannot be read.
    Q_INVOKABLE int firstFrame(const QString& assetPath) const;
    Q_INVOKABLE int lastFrame(const QString& assetPath) const;
    Q_INVOKABLE int restFrame(const QString& assetPath) const;
    // The drawing's larger side; 0 when it cannot be read.
    Q_INVOKABLE double designSize(const QString& assetPath) const;
    // Milliseconds from the first frame to the end of the last.
    Q_INVOKABLE double durationMs(const QString& assetPath) const;
};

// Whether a thumbnail has a usable still: the given still path, else the one
// beside the animation. The verdict comes from the run's still cache; a path
// not judged yet is read and judged off the UI thread first.
class EmojiStillResolver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString animation READ animation WRITE setAnimation NOTIFY pathsChanged)
    Q_PROPERTY(QString still READ still WRITE setStill NOTIFY pathsChanged)
    Q_PROPERTY(bool resolved READ resolved NOTIFY verdictChanged)
    Q_PROPERTY(bool usable READ usable NOTIFY verdictChanged)
    Q_PROPERTY(QUrl stillUrl READ stillUrl NOTIFY verdictChanged)
public:
    explicit EmojiStillResolver(QObject* parent = nullptr);
    ~EmojiStillResolver() override { *m_alive = false; }

    QString animation() const { return m_animation; }
    void setAnimation(const QString& path);
    QString still() const { return m_still; }
    void setStill(const QString& path);
    bool resolved() const { return m_resolved; }
    bool usable() const { return m_usable; }
    QUrl stillUrl() const { return m_stillUrl; }

signals:
    void pathsChanged();
    void verdictChanged();

private:
    void resolve();
    void settle(bool usable, const QString& stillPath);

    QString m_animation;
    QString m_still;
    bool m_resolved = false;
    bool m_usable = false;
    QUrl m_stillUrl;
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The rows of a picker panel's list: headings, rows of grid cells and
// messages. Only the rows in view are built, so a long grid costs what shows.
class PickerRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the panel models")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum class Kind { Heading, Cells, Message };
    Q_ENUM(Kind)
    enum Role { KindRole = Qt::UserRole + 1, TextRole, CellsRole };

    struct Row {
        Kind kind = Kind::Heading;
        QString text;
        QVariantList cells;
        bool operator==(const Row&) const = default;
    };

    explicit PickerRowsModel(QObject* parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }
    // Cuts `cells` into rows of `columns` cells.
    static void appendGrid(QList<Row>& rows, const QVariantList& cells, int columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};

class EmojiLottieScene;

// One frame of an emoji's animation, drawn to fit the item. It draws only
// when the frame or the animation changes: a view that moves `frame` plays
// it, one that leaves it costs nothing.
class EmojiLottieItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString animation READ animation WRITE setAnimation NOTIFY animationChanged)
    Q_PROPERTY(double frame READ frame WRITE setFrame NOTIFY frameChanged)
    // The composition was read; false for a missing or unusable file.
    Q_PROPERTY(bool loaded READ loaded NOTIFY animationChanged)
    // How many times it was drawn (for tests and benchmarks).
    Q_PROPERTY(int paints READ paints NOTIFY painted)
public:
    explicit EmojiLottieItem(QQuickItem* parent = nullptr);

    QString animation() const { return m_animation; }
    void setAnimation(const QString& path);
    double frame() const { return m_frame; }
    void setFrame(double frame);
    bool loaded() const { return m_scene != nullptr; }
    int paints() const { return m_paints; }

    void paint(QPainter* painter) override;

signals:
    void animationChanged();
    void frameChanged();
    void painted();

private:
    QString m_animation;
    double m_frame = 0;
    std::shared_ptr<const EmojiLottieScene> m_scene;
    int m_paints = 0;
};
