import QtQuick
import QtQuick.Dialogs

// The save and folder dialogs of saving media, the image picker and the
// one-file and several-files pickers, opened from C++ (QuickMediaDialogs). `done` reports
// the chosen URLs, or accepted false.
Item {
    id: root

    property string mode: "save" // "save", "folder", "openImage", "openFile" or "openFiles"
    property string title: ""
    property url initialFile
    property url initialFolder
    property var nameFilters: []

    signal done(var chosen, bool accepted)

    function open() {
        if (root.mode === "folder")
            folderDialog.open();
        else if (root.mode === "openImage")
            imageDialog.open();
        else if (root.mode === "openFiles")
            filesDialog.open();
        else if (root.mode === "openFile")
            oneFileDialog.open();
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
        onAccepted: root.done([fileDialog.selectedFile], true)
        onRejected: root.done([], false)
    }

    FileDialog {
        id: imageDialog

        objectName: "imageOpenDialog"
        title: root.title
        fileMode: FileDialog.OpenFile
        currentFolder: root.initialFolder
        nameFilters: ["Images (*.jpg *.jpeg *.png *.webp *.gif *.bmp)"]
        onAccepted: root.done([imageDialog.selectedFile], true)
        onRejected: root.done([], false)
    }

    FileDialog {
        id: filesDialog

        objectName: "filesOpenDialog"
        title: root.title
        fileMode: FileDialog.OpenFiles
        currentFolder: root.initialFolder
        nameFilters: root.nameFilters
        onAccepted: root.done(filesDialog.selectedFiles, true)
        onRejected: root.done([], false)
    }

    FileDialog {
        id: oneFileDialog

        objectName: "fileOpenDialog"
        title: root.title
        fileMode: FileDialog.OpenFile
        currentFolder: root.initialFolder
        nameFilters: root.nameFilters
        onAccepted: root.done([oneFileDialog.selectedFile], true)
        onRejected: root.done([], false)
    }

    FolderDialog {
        id: folderDialog

        objectName: "mediaFolderDialog"
        title: root.title
        currentFolder: root.initialFolder
        onAccepted: root.done([folderDialog.selectedFolder], true)
        onRejected: root.done([], false)
    }
}
