pragma ComponentBehavior: Bound
import QtQuick
import Tovra.theme

// A message at the bottom of its parent (place it in the screen, filling it) for 4 seconds, in
// the theme's snack-bar colours unless a screen gives its own (the sign-in screen's is red):
// `bar.show(qsTr("Couldn't open the link."))`. A second show replaces the text and starts the 4
// seconds again.
Item {
    id: bar

    property color background: Theme.snackBackground
    property color foreground: Theme.snackText
    property int duration: 4000
    readonly property bool showing: bar.text.length > 0
    property string text: ""

    function show(message: string): void {
        bar.text = message;
        shown.restart();
    }

    anchors.fill: parent
    z: 100

    Rectangle {
        id: box
        objectName: "messageBar"
        visible: bar.showing
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: label.implicitHeight + 28
        radius: 8
        color: bar.background
        Accessible.role: Accessible.AlertMessage
        Accessible.name: bar.text

        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            text: bar.text
            color: bar.foreground
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.body.pixelSize
            font.weight: Font.Medium
        }
    }

    SequentialAnimation {
        id: shown
        PauseAnimation { duration: bar.duration }
        PropertyAction { target: bar; property: "text"; value: "" }
    }
}
