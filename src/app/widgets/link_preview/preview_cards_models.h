#pragma once
// The C++ side of the three preview groups under a message (pages, videos,
// films) and of the outside images on their cards. QML gives each group the
// message's id, text and stored previews (the server's JSON objects); the
// group resolves what is missing one request after another and publishes
// `cards`, one map per card with everything the card shows. A group that
// gets another message, or goes away, drops whatever its running fetch
// brings back.

#include "core/link_preview/preview_groups.h"
#include "models/previews.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

class ApiClient;

// What the three groups share: their inputs, the fetch gate and the cards.
class PreviewCardsModelBase : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(
        QString conversationId READ conversationId WRITE setConversationId NOTIFY inputsChanged)
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY inputsChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    Q_PROPERTY(
        QVariant storedPreviews READ storedPreviews WRITE setStoredPreviews NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY cardsChanged)

public:
    explicit PreviewCardsModelBase(QObject* parent = nullptr);
    ~PreviewCardsModelBase() override;

    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString& id);
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString& id);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QVariant storedPreviews() const { return m_storedJson; }
    void setStoredPreviews(const QVariant& previews);
    QVariantList cards() const { return m_cards; }
    bool loading() const { return m_loading; }

    // Opens the card's link outside the client (http and https only).
    Q_INVOKABLE void open(int index);

    void classBegin() override {}
    void componentComplete() override;

    // The client the group asks the server with; by default the one the
    // session configured. Read when a group is made.
    static void setApiClientSource(std::function<ApiClient*()> source);

signals:
    void inputsChanged();
    void cardsChanged();

protected:
    // The stored previews changed (parsed again by the subclass).
    virtual void parseStored(const QVariantList& objects) = 0;
    // A new message: forget fetched results and start again.
    virtual void restart() = 0;
    virtual void rebuild() = 0;
    // Whether the text alone changing counts as another message.
    virtual bool textRestarts() const { return true; }

    void messageChanged();
    int nextGeneration();
    void setCards(QVariantList cards);
    void setLoading(bool loading);

    std::shared_ptr<FetchGate> m_gate = std::make_shared<FetchGate>();
    QPointer<ApiClient> m_api;
    bool m_complete = false;
    QString m_conversationId;
    QString m_messageId;
    QString m_text;
    QVariant m_storedJson;
    QVariantList m_cards;
    bool m_loading = false;
};

class LinkPreviewCardsModel : public PreviewCardsModelBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool masterSwitch READ masterSwitch WRITE setMasterSwitch NOTIFY switchesChanged)
    Q_PROPERTY(
        bool instagramSwitch READ instagramSwitch WRITE setInstagramSwitch NOTIFY switchesChanged)
    Q_PROPERTY(bool tiktokSwitch READ tiktokSwitch WRITE setTiktokSwitch NOTIFY switchesChanged)
public:
    explicit LinkPreviewCardsModel(QObject* parent = nullptr);

    bool masterSwitch() const { return m_switches.master; }
    void setMasterSwitch(bool on);
    bool instagramSwitch() const { return m_switches.instagram; }
    void setInstagramSwitch(bool on);
    bool tiktokSwitch() const { return m_switches.tiktok; }
    void setTiktokSwitch(bool on);

    // What one card shows.
    static QVariantMap cardOf(const LinkPreview& preview);

signals:
    void switchesChanged();

protected:
    void parseStored(const QVariantList& objects) override;
    void restart() override;
    void rebuild() override;

private:
    void scheduleFetch();
    void runFetch();

    LinkPreviewSwitches m_switches;
    QList<LinkPreview> m_stored;
    QList<LinkPreview> m_fetched;
    bool m_fetchScheduled = false;
};

class YoutubePreviewCardsModel : public PreviewCardsModelBase {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit YoutubePreviewCardsModel(QObject* parent = nullptr);
    static QVariantMap cardOf(const YoutubePreview& preview);

protected:
    void parseStored(const QVariantList& objects) override;
    void restart() override;
    void rebuild() override;

private:
    void scheduleFetch();
    void runFetch();

    QList<YoutubePreview> m_stored;
    QList<YoutubePreview> m_fetched;
    bool m_fetchScheduled = false;
};

class ImdbPreviewCardsModel : public PreviewCardsModelBase {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ImdbPreviewCardsModel(QObject* parent = nullptr);
    static QVariantMap cardOf(const ImdbPreview& preview);
    // 3, plus one for each of meta line, genre and actors that is missing; 1 to 4.
    static int plotMaxLines(const ImdbPreview& preview);
    static QString metaLine(const ImdbPreview& preview);

protected:
    void parseStored(const QVariantList& objects) override;
    void restart() override;
    void rebuild() override;
    bool textRestarts() const override { return false; }

private:
    void runFetch();

    QList<ImdbPreview> m_stored;
    QList<ImdbPreview> m_fetched;
};

// One outside picture of a card: checked like a page fetch, downloaded
// through the unauthenticated image cache with the card's Referer, and
// handed to an Image as a local file.
class OutsideImageLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString referer READ referer WRITE setReferer NOTIFY urlChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY statusChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
public:
    enum class Status { Idle, Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit OutsideImageLoader(QObject* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QString referer() const { return m_referer; }
    void setReferer(const QString& referer);
    QUrl source() const { return m_source; }
    Status status() const { return m_status; }

signals:
    void urlChanged();
    void statusChanged();

private:
    void start();

    QString m_url;
    QString m_referer;
    QUrl m_source;
    Status m_status = Status::Idle;
    int m_request = 0;
    bool m_scheduled = false;
};
