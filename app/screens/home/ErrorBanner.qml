pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// The connection's error as one text beside a warning icon, on a faint red box.
Rectangle {
    id: banner

    property string text
    readonly property color tone: Theme.error

    implicitHeight: row.implicitHeight + 24
    color: Theme.tint(banner.tone, 0.10)
    border.width: 1
    border.color: Theme.tint(banner.tone, 0.30)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: banner.text

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10

        AppIcon {
            id: icon
            Layout.alignment: Qt.AlignTop
            name: "warning"
            size: 20
            color: banner.tone
        }
        Text {
            id: message
            objectName: "errorText"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: banner.text
            wrapMode: Text.Wrap
            color: banner.tone
            font.family: Theme.fontFamily
            font.pixelSize: Theme.detail.pixelSize
        }
    }
}
