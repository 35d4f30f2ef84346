pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// Who is signed in: the avatar box (the picture cropped to cover it, else the initials, "?" with
// no user) beside the name and the e-mail.
RowLayout {
    id: header

    required property AccountSummary summary

    spacing: 16

    Rectangle {
        id: avatarBox
        objectName: "avatarBox"
        Layout.preferredWidth: 64
        Layout.preferredHeight: 64
        Layout.alignment: Qt.AlignTop
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        readonly property bool hasPicture: header.summary.hasAvatar
        Accessible.role: Accessible.Graphic
        Accessible.name: header.summary.name.length > 0 ? header.summary.name : qsTr("User")

        Image {
            id: avatar
            objectName: "avatarImage"
            anchors.fill: parent
            anchors.margins: 1
            visible: avatarBox.hasPicture
            source: header.summary.avatarSource
            fillMode: Image.PreserveAspectCrop
            horizontalAlignment: Image.AlignHCenter
            verticalAlignment: Image.AlignVCenter
            clip: true
            asynchronous: true
            sourceSize.width: 128
            sourceSize.height: 128
        }
        DataText {
            id: initials
            objectName: "avatarInitials"
            anchors.centerIn: parent
            visible: !avatarBox.hasPicture
            text: header.summary.initials
            color: Theme.violet
            font.family: Theme.fontFamily
            font.pixelSize: Theme.headlineLarge.pixelSize
            font.weight: Font.Bold
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 4

        DataText {
            id: name
            objectName: "profileName"
            Layout.fillWidth: true
            text: header.summary.name.length > 0 ? header.summary.name : qsTr("User")
            color: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleLarge.pixelSize
            font.weight: 600
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: name.text
        }
        DataText {
            id: email
            objectName: "profileEmail"
            Layout.fillWidth: true
            visible: email.text.length > 0
            text: header.summary.email
            color: Theme.colors.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.body.pixelSize
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: email.text
        }
    }
}
