pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia
import Quillo

// The in-app camera: the preview filling the page, close and flash above,
// zoom chips, the shutter and the slide-to-lock button below, the gallery
// and lens flip in a black bar at the bottom, the recording badge, a focus
// ring where the preview was tapped, and the error view.
FocusScope {
    id: root
    required property VantroCameraScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts

    objectName: "cameraScreen"
    readonly property string title: ""
    focus: true
    Component.onCompleted: root.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // --- 1. the preview ------------------------------------------------------
    Item {
        id: previewArea
        objectName: "cameraPreviewArea"
        anchors.fill: parent
        clip: true
        onHeightChanged: root.model.previewLaidOut(width, height)
        Component.onCompleted: root.model.previewLaidOut(width, height)

        VideoOutput {
            id: videoOut
            objectName: "cameraVideoOutput"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectCrop
            visible: root.model.hasCamera
            transform: Scale {
                origin.x: videoOut.width / 2
                xScale: root.model.mirror ? -1 : 1
            }
            Component.onCompleted: root.model.attachVideoSink(videoOut.videoSink)
            // No camera may draw into a sink that goes with this view.
            Component.onDestruction: if (root.model) root.model.attachVideoSink(null)
        }

        MouseArea {
            id: previewMouse
            objectName: "cameraPreviewTouch"
            anchors.fill: parent
            onPressed: root.model.pointerDown()
            onReleased: root.model.pointerUp()
            onCanceled: root.model.pointerUp()
            onClicked: (mouse) => root.model.previewTap(mouse.x, mouse.y, width, height)
        }
        PinchHandler {
            target: null
            onActiveChanged: {
                if (active) {
                    root.model.pointerDown()
                    root.model.pointerDown()
                    root.model.pinchStart()
                } else {
                    root.model.pointerUp()
                    root.model.pointerUp()
                }
            }
            onActiveScaleChanged: if (active) root.model.pinchUpdate(activeScale)
        }

        CameraFocusRing {
            id: focusRing
            objectName: "cameraFocusRing"
            visible: root.model.hasFocusPoint
            x: root.model.focusPoint.x - width / 2
            y: root.model.focusPoint.y - height / 2
            serial: root.model.focusSerial
        }
    }

    // --- 2. the cover while a photo is processed ----------------------------
    Rectangle {
        objectName: "cameraProcessingCover"
        anchors.fill: parent
        color: "black"
        visible: root.model.processingPhoto
        AppLoader {
            anchors.centerIn: parent
            size: 36
            color: "white"
            visible: parent.visible
        }
    }

    // --- 3. the scrim under the controls ------------------------------------
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 260
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.55) }
        }
    }

    // --- 4. the controls -----------------------------------------------------
    Item {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        visible: root.model.errorText.length === 0

        CameraCircleButton {
            objectName: "cameraClose"
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            iconName: "close"
            tooltip: root.texts.close
            enabled: !root.model.recording
            onClicked: root.model.close()
        }
        CameraCircleButton {
            objectName: "cameraFlash"
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            visible: root.model.flashAvailable
            iconName: root.model.flashMode === 0 ? "flash_off" : (root.model.flashMode === 1 ? "flash_auto" : "flash_on")
            tooltip: root.texts.flash
            enabled: !root.model.recording && !root.model.initializing
            onClicked: root.model.toggleFlash()
        }
    }

    Rectangle {
        id: badge
        objectName: "cameraRecordingBadge"
        anchors { horizontalCenter: parent.horizontalCenter; top: topBar.bottom; topMargin: 6 }
        visible: root.model.recording
        height: 32
        width: badgeRow.implicitWidth + 28
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.55)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 5
                color: "#FF3B30"
            }
            Text {
                textFormat: Text.PlainText
                objectName: "cameraRecordingTime"
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.badgeText
                color: "white"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                font.family: "monospace"
            }
        }
    }

    Column {
        id: bottomChrome
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        spacing: 14
        visible: root.model.errorText.length === 0

        Row {
            objectName: "cameraZoomPresets"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14
            height: 34
            visible: !root.model.recording && root.model.zoomPresets.length >= 2
            Repeater {
                model: root.model.zoomPresets
                delegate: Item {
                    id: chip
                    required property var modelData
                    required property int index
                    readonly property bool selected: chip.index === root.model.selectedPreset
                    objectName: "cameraZoomChip_" + chip.modelData.label
                    width: 34
                    height: 34
                    Rectangle {
                        anchors.centerIn: parent
                        width: chip.selected ? 34 : 30
                        height: width
                        radius: width / 2
                        color: chip.selected ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(0, 0, 0, 0.35)
                        Behavior on width { NumberAnimation { duration: 150 } }
                        Behavior on color { ColorAnimation { duration: 150 } }
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: chip.modelData.label
                            color: "white"
                            font.pixelSize: chip.selected ? 14 : 12
                            font.weight: chip.selected ? Font.Bold : Font.Medium
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !root.model.initializing
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.model.selectPreset(chip.index)
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 78

            CameraShutterButton {
                id: shutter
                objectName: "cameraShutter"
                anchors.centerIn: parent
                recording: root.model.recording
                locked: root.model.locked
                busy: root.model.takingPhoto
                tooltip: root.texts.shutter
                onTapped: root.model.shutterTap()
                onRecordStarted: root.model.recordStart()
                onRecordMoved: (dx, dy) => root.model.recordMove(dx, dy)
                onRecordEnded: root.model.recordEnd()
            }
            // The lock area beside the shutter: it shows while recording
            // and takes no touches; the slide on the shutter locks.
            Rectangle {
                objectName: "cameraLockButton"
                anchors { left: shutter.right; leftMargin: 40; verticalCenter: parent.verticalCenter }
                width: 40
                height: 40
                radius: 20
                border.color: "white"
                border.width: 1.5
                color: root.model.locked ? Qt.rgba(1, 1, 1, 0.9) : Qt.rgba(0, 0, 0, 0.45)
                opacity: !root.model.recording ? 0 : (root.model.locked ? 1 : root.model.lockOpacity)
                Behavior on opacity { NumberAnimation { duration: 120 } }
                AppIcon {
                    anchors.centerIn: parent
                    name: root.model.locked ? "lock" : "lock_open"
                    size: 20
                    color: root.model.locked ? "black" : "white"
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 64
            color: "black"
            CameraBarButton {
                objectName: "cameraGallery"
                anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
                iconName: "photo_library"
                tooltip: root.texts.gallery
                enabled: !root.model.recording
                onClicked: root.model.gallery()
            }
            CameraBarButton {
                objectName: "cameraFlip"
                anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
                iconName: "flip_camera"
                tooltip: root.texts.flip
                enabled: root.model.canFlip
                onClicked: root.model.flip()
            }
        }
    }

    // --- 5. loading ------------------------------------------------------------
    AppLoader {
        objectName: "cameraLoading"
        anchors.centerIn: parent
        size: 36
        color: "white"
        spectacular: true
        visible: root.model.loading
    }

    // --- 6. the error view ---------------------------------------------------
    Column {
        objectName: "cameraErrorView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 20
        visible: root.model.errorText.length > 0
        Text {
            textFormat: Text.PlainText
            objectName: "cameraErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.model.errorText
            color: "white"
            font.pixelSize: 16
        }
        Button {
            id: errorClose
            objectName: "cameraErrorClose"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.texts.close
            onClicked: root.model.close()
            contentItem: Text {
                textFormat: Text.PlainText
                text: errorClose.text
                color: "black"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 40
                radius: 20
                color: errorClose.down ? "#D0D0D0" : "white"
            }
        }
    }
}
