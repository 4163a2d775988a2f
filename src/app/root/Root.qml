import QtQuick
import Quillo

// The client's root view: inside the desktop frame, the splash until the
// session has decided, then the sign-in screen or the signed-in page stack;
// toasts above everything.
Item {
    id: root

    BiometricEnrollmentListener {
        anchors.fill: parent
        model: App.enrollment

        // The frame is there from the first frame on; the splash shows inside
        // it until the session has decided.
        DesktopChrome {
            anchors.fill: parent

            SplashScreen {
                objectName: "splash"
                anchors.fill: parent
                visible: !App.initialized
                label: App.title
                iconAsset: App.identityIcon
            }

            // By file, not inline: the pages and their imports load when
            // first shown, not before the first frame.
            Loader {
                id: content
                anchors.fill: parent
                active: App.initialized
                source: App.loggedIn ? "SignedInPages.qml" : "SignInPage.qml"
            }
        }
    }

    AppToastHost {
        anchors.fill: parent
        toast: App.toast
    }
}
