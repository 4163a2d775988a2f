import QtQuick
import Quillo

// The client's root view: the splash until the session has decided, then the
// sign-in screen or the signed-in page stack, inside the desktop frame; toasts
// above everything.
Item {
    id: root

    BiometricEnrollmentListener {
        anchors.fill: parent
        model: App.enrollment

        Splash {
            objectName: "splash"
            anchors.fill: parent
            visible: !App.initialized
        }

        DesktopChrome {
            anchors.fill: parent
            visible: App.initialized

            Loader {
                id: content
                anchors.fill: parent
                active: App.initialized
                sourceComponent: App.loggedIn ? signedInPages : signInPage
            }
        }
    }

    Component {
        id: signInPage
        Item {
            id: page
            readonly property SetupScreenModel setupModel: App.createPageModel("SetupScreen", page) as SetupScreenModel
            SetupScreen {
                anchors.fill: parent
                model: page.setupModel
            }
        }
    }

    Component {
        id: signedInPages
        AppPageStack {
            navigator: App.navigator
        }
    }

    AppToastHost {
        anchors.fill: parent
        toast: App.toast
    }
}
