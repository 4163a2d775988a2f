#pragma once
// The founder's list of the other users who may see the cats' tracking:
// loaded from the server, ticked locally and saved as a whole. Nothing can
// be saved before a load has succeeded: saving after a failed load would
// send an empty list and take tracking away from everyone.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class KittenViewersScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // The last load failed: its error with a Retry instead of the list.
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    // Other people than oneself and the bots, by name: {"id", "name",
    // "email", "user" (for the avatar), "ticked"}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit KittenViewersScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariantMap texts() const;
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString loadError() const { return m_loadError; }
    bool canSave() const { return m_loaded && !m_loading && !m_saving; }
    QVariantList rows() const;
    // In the order they were ticked: the server's first.
    QStringList selected() const { return m_selected; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void toggle(const QString& userId);
    Q_INVOKABLE void save();

signals:
    void textsChanged();
    void changed();

private:
    ProviderContainer& m_container;
    QStringList m_selected;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_saving = false;
    QString m_loadError;
};
