#pragma once
// The editors' pages as the app opens them: a provider container with the
// app's navigator, texts fixed to a language, preferences and the private
// temporary folder in a folder of the test's own.

#include "capture_pictures.h"
#include "core/base/prefs.h"
#include "core/base/providers.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "services/upload/upload_video_prepare.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class ImageEditorPages {
public:
    void setUpPages(const char* locale = "en") {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("tmp");
        setUploadTempFolder(dir.filePath("tmp"));
        Prefs::overridePath(dir.filePath("prefs.ini"));
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(appLocalizationsProvider,
                                std::make_unique<LocalizationsNotifier>(locale));
    }
    void tearDownPages() {
        container.reset();
        Prefs::overridePath({});
        setUploadTempFolder({});
    }

    AppNavigator& navigator() { return container->read(appNavigatorProvider); }
    AppToast& toast() { return container->read(appToastProvider); }
    template <class Model>
    Model* topModel() {
        return qobject_cast<Model*>(navigator().modelFor(navigator().top().id));
    }
    // The files the editors wrote into the private temporary folder.
    QStringList written() const {
        return QDir(dir.filePath("tmp")).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    QString notAPicture(const QString& name = QStringLiteral("notes.jpg")) {
        QFile text(dir.filePath(name));
        EXPECT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture at all");
        return text.fileName();
    }
    static bool settles(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 30000);
    }

    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> container;
};
