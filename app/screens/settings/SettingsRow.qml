pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// One row: the icon, the title (and a second line), and the trailing part given as children.
// A `clickable` row shows hover, press and focus feedback and takes focus; on the others nothing
// but the trailing control reacts.
Item {
    id: row

    required property string iconName
    required property string title
    property string subtitle: ""
    property color iconColor: Theme.violet
    property bool clickable: false
    readonly property alias pressed: tap.pressed
    default property alias trailing: trailingSlot.data

    signal clicked()

    implicitHeight: Math.max(56, body.implicitHeight + 20)

    AbstractButton {
        id: tap
        objectName: row.objectName
        anchors.fill: parent
        enabled: row.clickable
        hoverEnabled: row.clickable
        focusPolicy: row.clickable ? Qt.StrongFocus : Qt.NoFocus
        Accessible.role: Accessible.Button
        Accessible.name: row.title
        Accessible.ignored: !row.clickable || !row.visible  // Qt offers hidden items on the bus
        KeyActivation.onActivated: tap.clicked()
        onClicked: row.clicked()
        background: Rectangle {
            color: Theme.colors.textPrimary
            opacity: tap.pressed || tap.visualFocus ? 0.10 : (tap.hovered ? 0.08 : 0)
        }
    }

    RowLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 16

        AppIcon {
            name: row.iconName
            size: 22
            color: row.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                id: titleText
                Layout.fillWidth: true
                text: row.title
                color: Theme.colors.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.itemTitle.pixelSize
                font.weight: 500
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: titleText.text
                Accessible.ignored: row.clickable
            }
            Text {
                id: subtitleText
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                color: Theme.colors.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySmall.pixelSize
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: subtitleText.text
            }
        }
        Item {
            id: trailingSlot
            implicitWidth: trailingSlot.childrenRect.width
            implicitHeight: trailingSlot.childrenRect.height
        }
    }
}
