import QtQuick
import QtQuick.Dialogs

// The save and folder dialogs of saving media, opened from C++
// (QuickMediaDialogs). `done` reports the chosen URL, or accepted false.
Item {
    id: root

    property bool folderMode: false
    property string title: ""
    property url initialFile
    property url initialFolder

    signal done(url chosen, bool accepted)

    function open() {
        if (root.folderMode)
            folderDialog.open();
        else
            fileDialog.open();
    }

    anchors.fill: parent

    FileDialog {
        id: fileDialog

        objectName: "mediaSaveDialog"
        title: root.title
        fileMode: FileDialog.SaveFile
        currentFolder: root.initialFolder
        selectedFile: root.initialFile
        onAccepted: root.done(fileDialog.selectedFile, true)
        onRejected: root.done("", false)
    }

    FolderDialog {
        id: folderDialog

        objectName: "mediaFolderDialog"
        title: root.title
        currentFolder: root.initialFolder
        onAccepted: root.done(folderDialog.selectedFolder, true)
        onRejected: root.done("", false)
    }
}
