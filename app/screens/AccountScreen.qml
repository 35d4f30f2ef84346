import QtQuick
import Tovra

// The screen's frame; its content arrives with the screen's own work.
Rectangle {
    id: screen
    objectName: "accountScreen"
    color: Theme.background

    Text {
        id: heading
        anchors.centerIn: parent
        text: qsTr("Account")
        color: Theme.colors.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 20
        font.weight: 600
        Accessible.role: Accessible.Heading
        Accessible.name: heading.text
    }
}
