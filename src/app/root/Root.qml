import QtQuick
import Quillo

// The client's root view: inside the desktop frame, the splash until the
// session has decided, then the sign-in screen; signed in, the page stack,
// whose pages bring their own frames; toasts above everything.
Item {
    id: root

    BiometricEnrollmentListener {
        anchors.fill: parent
        model: App.enrollment

        // The frame is there from the first frame on; the splash shows inside
        // it until the session has decided.
        Loader {
            anchors.fill: parent
            active: !App.initialized || !App.loggedIn
            sourceComponent: signedOutFrame
        }

        // By file, not inline: the pages and their imports load when first
        // shown, not before the first frame.
        Loader {
            anchors.fill: parent
            active: App.initialized && App.loggedIn
            source: "SignedInPages.qml"
        }
    }

    Component {
        id: signedOutFrame
        DesktopChrome {
            SplashScreen {
                objectName: "splash"
                anchors.fill: parent
                visible: !App.initialized
                label: App.title
                iconAsset: App.identityIcon
            }

            Loader {
                anchors.fill: parent
                active: App.initialized
                source: "SignInPage.qml"
            }
        }
    }

    ChatWallpaperPickerHost {
        anchors.fill: parent
    }

    AppToastHost {
        anchors.fill: parent
        toast: App.toast
    }
}
