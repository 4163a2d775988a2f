import QtQuick
import Quillo

// The client's root view: the splash until the session has decided, then the
// sign-in screen or home.
Item {
    id: root

    Loader {
        id: content
        anchors.fill: parent
        sourceComponent: !App.initialized ? splashPage : (App.loggedIn ? homePage : signInPage)
    }

    Component {
        id: splashPage
        Splash {}
    }

    Component {
        id: signInPage
        Rectangle {
            objectName: "signInPage"
            color: "#FBFAFF"
            Text {
                anchors.centerIn: parent
                text: App.pick("Sign in", "Bejelentkezés")
            }
        }
    }

    Component {
        id: homePage
        Rectangle {
            objectName: "homePage"
            color: "#FBFAFF"
            Text {
                anchors.centerIn: parent
                text: App.userName
            }
        }
    }
}
