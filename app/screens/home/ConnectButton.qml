pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Tovra.theme
import Tovra.screens

// The main button: a 190 × 190 area that toggles the connection, drawn as two diamonds in the
// state's ring colour around the state's icon (the crest while connected), with a soft glow that
// pulses while a tunnel is up or coming up, and the action's label below. The pulse runs only in
// those states; otherwise it is stopped at 0 and nothing here moves.
Item {
    id: control

    required property HomeModel home
    // 0 → 1 → 0 while pulsing; 0 otherwise.
    readonly property real pulse: pulseClock.value
    readonly property bool pulsing: control.home.row.pulsing
    readonly property bool pulseRunning: pulseClock.active
    readonly property color ring: control.home.row.ringColor

    objectName: "connectControl"
    implicitWidth: 190
    implicitHeight: area.height + 10 + labelBox.height

    AbstractButton {
        id: area
        objectName: "connectButton"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: 190
        height: 190
        padding: 0
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: control.home.row.label
        KeyActivation.onActivated: area.clicked()
        // The action follows the state at the moment of the click (the controller's toggle).
        onClicked: control.home.toggle()

        // Drawn from back to front, all centred.
        Item {
            id: drawing
            anchors.fill: parent

            // Drawn once into a layer at full strength; the pulse moves only its opacity
            // (0.10 + 0.14 p), the same picture as a gradient of that strength.
            Shape {
                id: glow
                objectName: "connectGlow"
                anchors.fill: parent
                visible: control.pulsing
                opacity: 0.10 + 0.14 * control.pulse
                layer.enabled: control.pulsing
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: RadialGradient {
                        centerX: glow.width / 2
                        centerY: glow.height / 2
                        centerRadius: glow.width / 2
                        focalX: glow.width / 2
                        focalY: glow.height / 2
                        GradientStop {
                            position: 0
                            color: control.ring
                        }
                        GradientStop {
                            position: 1
                            color: Theme.tint(control.ring, 0)
                        }
                    }
                    startX: glow.width / 2
                    startY: 0
                    PathArc {
                        x: glow.width / 2
                        y: glow.height
                        radiusX: glow.width / 2
                        radiusY: glow.height / 2
                    }
                    PathArc {
                        x: glow.width / 2
                        y: 0
                        radiusX: glow.width / 2
                        radiusY: glow.height / 2
                    }
                }
            }

            Rectangle {
                id: outer
                objectName: "outerDiamond"
                anchors.centerIn: parent
                width: 134.349
                height: 134.349
                rotation: 45
                antialiasing: true
                color: "transparent"
                border.width: 2
                border.color: control.ring
            }

            Rectangle {
                id: inner
                objectName: "innerDiamond"
                anchors.centerIn: parent
                width: 0.74 * outer.width
                height: 0.74 * outer.width
                rotation: 45
                antialiasing: true
                color: "transparent"
                border.width: 1
                border.color: Theme.tint(control.ring, 0.28)
            }

            Rectangle {
                id: focusRing
                anchors.fill: parent
                visible: area.visualFocus
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: Theme.accent
            }
        }

        Item {
            id: centre
            anchors.fill: parent

            AppIcon {
                id: icon
                objectName: "connectIcon"
                anchors.centerIn: parent
                visible: !control.home.row.showsCrest
                name: control.home.row.centreIcon
                size: 60
                color: control.ring
            }

            Image {
                id: crest
                objectName: "connectCrest"
                anchors.centerIn: parent
                visible: control.home.row.showsCrest
                height: 72
                width: crest.implicitHeight > 0 ? 72 * crest.implicitWidth / crest.implicitHeight : 72
                source: control.home.row.showsCrest ? "qrc:/qt/qml/Tovra/assets/images/tovra-crest.png" : ""
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
        }
    }

    // The label cross-fades when its text changes: the old text fades out as the new one fades in.
    Item {
        id: labelBox
        anchors.top: area.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(incoming.implicitWidth, outgoing.implicitWidth)
        height: incoming.implicitHeight

        // What the label shows now; set when the row changes (its text and colour come together).
        property string shownText
        property color shownColor

        Component.onCompleted: {
            labelBox.shownText = control.home.row.label;
            labelBox.shownColor = control.home.row.labelColor;
        }

        Text {
            id: outgoing
            objectName: "connectLabelOutgoing"
            anchors.centerIn: parent
            opacity: 0
            font.family: Theme.fontFamily
            font.pixelSize: Theme.detail.pixelSize
            font.weight: Font.DemiBold
            font.letterSpacing: 0.4
        }
        Text {
            id: incoming
            objectName: "connectLabel"
            anchors.centerIn: parent
            text: labelBox.shownText
            color: labelBox.shownColor
            font.family: Theme.fontFamily
            font.pixelSize: Theme.detail.pixelSize
            font.weight: Font.DemiBold
            font.letterSpacing: 0.4
        }

        ParallelAnimation {
            id: crossFade
            NumberAnimation { target: outgoing; property: "opacity"; from: 1; to: 0; duration: 250 }
            NumberAnimation { target: incoming; property: "opacity"; from: 0; to: 1; duration: 250 }
        }

        Connections {
            target: control.home
            function onRowChanged() {
                const row = control.home.row;
                if (row.label !== labelBox.shownText) {
                    outgoing.text = labelBox.shownText;
                    outgoing.color = labelBox.shownColor;
                    labelBox.shownText = row.label;
                    crossFade.restart();
                }
                labelBox.shownColor = row.labelColor;
            }
        }
    }

    // Forward and back over 1800 ms each without end while pulsing; back to 0 when it stops. It
    // steps a few times a second (the glow changes slowly), and not at all while the window is
    // hidden in the tray.
    PulseClock {
        id: pulseClock
        active: control.pulsing
        paused: control.Window.visibility === Window.Hidden
        duration: 1800
    }
}
