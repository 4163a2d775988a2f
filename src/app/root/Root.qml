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

        Loader {
            anchors.fill: parent
            active: App.initialized && App.loggedIn
            sourceComponent: signedInPages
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
                sourceComponent: signInPage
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
        }
    }

    Component {
        id: signedInPages
        AppPageStack {
            navigator: App.navigator
            // The home frames itself, with its rail.
            selfFramedKinds: ["HomeScreen"]
        }
    }

    AppToastHost {
        anchors.fill: parent
        toast: App.toast
    }
}
