/*
 * Builds the sign-in model over scripted dependencies and lets tests drive it directly or through
 * the fields on screen. A submitted request waits in the fake backend until the test releases it,
 * so a test calls submit first and answer afterwards. Preferences are redirected to a temporary
 * folder for as long as their guard lives.
 */
#include "sign_in_fixture.h"

#include "core/base/prefs.h"

#include <QQuickItem>

#include <gtest/gtest.h>

TemporaryPrefs::TemporaryPrefs() {
    Prefs::overridePath(m_dir.filePath(QStringLiteral("prefs.ini")));
}

TemporaryPrefs::~TemporaryPrefs() {
    Prefs::overridePath({});
}

SetupScreenModel& SignInScreenFakes::makeModel(
    const std::function<void(SetupScreenModel::Deps&)>& adjust) {
    SetupScreenModel::Deps deps;
    deps.backend = &backend;
    deps.l10n = &l10n;
    deps.biometric = &biometric;
    deps.toast = &toast;
    deps.clock = &clock;
    // Runs after the defaults are set, so a test can replace any of them before the model is
    // built.
    if (adjust) adjust(deps);
    model = std::make_unique<SetupScreenModel>(deps);
    return *model;
}

void SignInScreenFakes::answer() {
    // Wakes only requests already waiting; the event passes that follow let their coroutines
    // continue.
    emit backend.release();
    FakeClock::settle();
}

void submitSignIn(SetupScreenModel& model, const QString& email, const QString& password) {
    model.setEmail(email);
    model.setPassword(password);
    model.submit();
}

namespace {
void typeInto(QObject* root, const QString& field, const QString& text) {
    auto* input = root ? root->findChild<QQuickItem*>(field) : nullptr;
    if (!input) {
        ADD_FAILURE() << "no " << field.toStdString() << " on screen";
        return;
    }
    input->setProperty("text", text);
}
}  // namespace

void typeSignInFields(QObject* root, const QString& email, const QString& password) {
    typeInto(root, QStringLiteral("emailFieldInput"), email);
    typeInto(root, QStringLiteral("passwordFieldInput"), password);
}

SetupScreenModel* shownSignInModel(QObject* root) {
    if (!root) return nullptr;
    const QString name = QStringLiteral("setupScreen");
    // findChild looks at descendants only, so the root's own name is checked first.
    QObject* screen = root->objectName() == name ? root : root->findChild<QQuickItem*>(name);
    return screen ? screen->property("model").value<SetupScreenModel*>() : nullptr;
}
