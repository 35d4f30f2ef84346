pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// The plan: its name and state badge, and the end date.
Card {
    id: card

    required property AccountSummary summary

    readonly property string stateWord: card.summary.planActive ? qsTr("Active") : qsTr("Inactive")

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            DiamondBadge {
                iconName: "shield"
                size: 46
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                DataText {
                    id: plan
                    objectName: "planName"
                    Layout.fillWidth: true
                    text: card.summary.planTitle.length > 0 ? card.summary.planTitle : qsTr("Free Plan")
                    color: Theme.colors.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.planName.pixelSize
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: plan.text
                }
                Text {
                    id: badge
                    objectName: "planState"
                    text: card.summary.capitals(card.stateWord)
                    color: card.summary.planActive ? Theme.success : Theme.colors.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.smallLabel.pixelSize
                    font.weight: 600
                    font.letterSpacing: 1.6
                    Accessible.role: Accessible.StaticText
                    Accessible.name: card.stateWord
                }
            }
        }

        GradientDivider {
            Layout.fillWidth: true
            indent: 0
        }

        RowLayout {
            Layout.fillWidth: true
            Text {
                id: caption
                Layout.fillWidth: true
                text: qsTr("End Date")
                color: Theme.colors.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.detail.pixelSize
            }
            Text {
                id: endDate
                objectName: "planEndDate"
                text: card.summary.endDate.length > 0 ? card.summary.endDate : "—"
                color: Theme.colors.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.detail.pixelSize
                font.weight: 600
                Accessible.role: Accessible.StaticText
                Accessible.name: caption.text + ": " + endDate.text
            }
        }
    }
}
