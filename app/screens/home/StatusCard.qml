pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// The connection state at a glance: a coloured marker, the state's title and, while connected,
// the time connected and the server in use.
Card {
    id: card

    required property HomeModel home

    objectName: "statusCard"
    borderColor: card.home.row.cardBorder
    Behavior on borderColor {
        ColorAnimation { duration: 400; easing.type: Easing.InOutQuad }
    }
    Behavior on fill {
        ColorAnimation { duration: 400; easing.type: Easing.InOutQuad }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: card.home.row.title

    ColumnLayout {
        id: column
        width: card.availableWidth
        spacing: 12

        RowLayout {
            id: header
            Layout.fillWidth: true
            spacing: 10

            Rectangle {
                id: marker
                objectName: "statusMarker"
                implicitWidth: 8
                implicitHeight: 8
                radius: 4
                color: card.home.row.markerColor
            }
            Text {
                id: title
                objectName: "statusTitle"
                Layout.fillWidth: true
                text: card.home.row.title
                elide: Text.ElideRight
                color: card.home.row.titleColor
                font.family: Theme.fontFamily
                font.pixelSize: Theme.itemTitle.pixelSize
                font.weight: Font.DemiBold
            }
            Text {
                id: elapsed
                objectName: "statusElapsed"
                // Always in the row, empty when there is nothing to show: a Qt 6.4 RowLayout left
                // an item that turned visible while the screen was being built at x = 0, over the
                // title (a home screen opened while connected).
                text: card.home.row.connected && card.home.hasConnectedSince
                      ? Formatters.elapsed(card.home.elapsedSeconds) : ""
                color: Theme.colors.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.detail.pixelSize
                font.weight: Font.Medium
            }
        }

        GradientDivider {
            id: divider
            Layout.fillWidth: true
            visible: card.home.row.connected
        }

        RowLayout {
            id: serverRow
            objectName: "statusServerRow"
            Layout.fillWidth: true
            visible: card.home.row.connected
            spacing: 10

            AppIcon {
                id: serverIcon
                name: "dns"
                size: 16
                color: Theme.colors.textMuted
            }
            ColumnLayout {
                id: serverColumn
                Layout.fillWidth: true
                spacing: 2

                Text {
                    id: caption
                    text: qsTr("Server")
                    color: Theme.colors.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.smallLabel.pixelSize
                }
                RowLayout {
                    id: serverLine
                    Layout.fillWidth: true
                    spacing: 6

                    CountryFlag {
                        id: flag
                        visible: card.home.countryCode.length > 0
                        code: card.home.countryCode
                        Layout.preferredHeight: 13
                    }
                    DataText {
                        id: serverName
                        objectName: "statusServer"
                        Layout.fillWidth: true
                        text: card.home.serverLabel
                        elide: Text.ElideRight
                        color: Theme.colors.textPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.detail.pixelSize
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }
}
