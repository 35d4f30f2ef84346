pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// The bandwidth used against the allowance, with a bar that turns orange above 80 %.
Card {
    id: card

    required property AccountSummary summary

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            DiamondBadge {
                iconName: "swap_vert"
                size: 46
            }
            Text {
                id: caption
                Layout.fillWidth: true
                text: qsTr("Bandwidth")
                color: Theme.colors.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.itemTitle.pixelSize
                font.weight: 600
                elide: Text.ElideRight
            }
            Text {
                id: usage
                objectName: "bandwidthValue"
                text: card.summary.unlimited ? qsTr("Unlimited") : card.summary.usage
                color: Theme.violet
                font.family: Theme.fontFamily
                font.pixelSize: Theme.detail.pixelSize
                font.weight: 600
                Accessible.role: Accessible.StaticText
                Accessible.name: caption.text + ": " + usage.text
            }
        }

        Rectangle {
            id: track
            objectName: "bandwidthTrack"
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            color: Theme.colors.border
            Accessible.role: Accessible.ProgressBar
            Accessible.name: caption.text

            Rectangle {
                id: fill
                objectName: "bandwidthFill"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: track.width * card.summary.ratio
                color: card.summary.high ? Theme.warning : Theme.violet
            }
        }
    }
}
