import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.shell

// Shown for a location outside the route table, and when the redirects ran away.
Rectangle {
    id: page
    objectName: "notFoundPage"
    property string errorText: ""
    color: Theme.background

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Page Not Found")
            color: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.headline.pixelSize
            font.weight: 600
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: page.errorText.length > 0 ? page.errorText : qsTr("page not found")
            color: Theme.colors.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.body.pixelSize
        }
        Button {
            id: home
            objectName: "notFoundHome"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Home")
            Accessible.name: home.text
            // "/home" rather than "/": "/" is no route of ours, so a signed-in user would land
            // here again; the redirect rule still sends a signed-out user to the sign-in page.
            onClicked: AppRouter.navigateTo("/home")
        }
    }
}
