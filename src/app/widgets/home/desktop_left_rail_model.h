#pragma once
// What the home's left rail shows beside its avatar list: the footer (Home,
// bug and feature reports with their open counts, settings; nothing while
// nobody is signed in) and the texts of its tooltips. The two action
// buttons open full pages.
#include "core/base/providers.h"
#include "widgets/home/chat_avatar_rail_model.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

class DesktopLeftRailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home")
    Q_PROPERTY(ChatAvatarRailModel* body READ body CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    // 0: no badge (no open ticket of that kind, or no ticket list).
    Q_PROPERTY(int openBugCount READ openBugCount NOTIFY countsChanged)
    Q_PROPERTY(int openFeatureCount READ openFeatureCount NOTIFY countsChanged)
    Q_PROPERTY(QString openBugText READ openBugText NOTIFY countsChanged)
    Q_PROPERTY(QString openFeatureText READ openFeatureText NOTIFY countsChanged)
    Q_PROPERTY(QString homeText READ homeText NOTIFY textsChanged)
    Q_PROPERTY(QString feedbackText READ feedbackText NOTIFY textsChanged)
    Q_PROPERTY(QString settingsText READ settingsText NOTIFY textsChanged)

public:
    explicit DesktopLeftRailModel(ProviderContainer& container, QObject* parent = nullptr);

    ChatAvatarRailModel* body() const { return m_body; }
    bool signedIn() const;
    int openBugCount() const;
    int openFeatureCount() const;
    QString openBugText() const { return railBadgeText(openBugCount()); }
    QString openFeatureText() const { return railBadgeText(openFeatureCount()); }
    QString homeText() const;
    QString feedbackText() const;
    QString settingsText() const;

    // The name shown for a rail entry's id (a module, or a conversation's
    // group name or other member); empty for an unknown id.
    Q_INVOKABLE QString titleOf(const QString& id) const;

    Q_INVOKABLE void openFeedback();
    Q_INVOKABLE void openSettings();

signals:
    void signedInChanged();
    void countsChanged();
    void textsChanged();

private:
    ProviderContainer& m_container;
    ChatAvatarRailModel* m_body = nullptr;
};
