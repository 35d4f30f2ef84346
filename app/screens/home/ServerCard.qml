pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovra.theme
import Tovra.shell
import Tovra.screens

// The server the next connection uses, as a card that leads to the servers tab: its flag (or a
// globe badge), its name, the rule that chose it, and a chevron.
AbstractButton {
    id: card

    required property HomeModel home
    readonly property string subtitle: card.home.row.connected
                                       ? qsTr("Connected")
                                       : card.home.nextRule === HomeModel.Fastest
                                         ? qsTr("Connect to the fastest server")
                                         : card.home.nextRule === HomeModel.Chosen
                                           ? qsTr("Connect to the server you chose")
                                           : qsTr("Connect to the first server")

    objectName: "serverCard"
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitHeight: row.implicitHeight + 32
    Accessible.role: Accessible.Button
    Accessible.name: card.home.serverTitle
    Accessible.description: card.subtitle
    KeyActivation.onActivated: card.clicked()
    onClicked: AppRouter.navigateTo("/servers")

    Rectangle {
        id: frame
        anchors.fill: parent
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        FocusRing {
            shown: card.visualFocus
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        Item {
            id: flagBox
            implicitWidth: 44
            implicitHeight: 44

            CountryFlag {
                id: flag
                objectName: "serverFlag"
                anchors.centerIn: parent
                height: 30
                code: card.home.countryCode
                fallback: DiamondBadge {
                    id: globe
                    objectName: "serverGlobe"
                    size: 44
                    iconName: "public"
                }
            }
        }

        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 3

            DataText {
                id: title
                objectName: "serverTitle"
                Layout.fillWidth: true
                text: card.home.serverTitle
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.colors.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.itemTitle.pixelSize
                font.weight: Font.DemiBold
            }
            Text {
                id: subtitleText
                objectName: "serverSubtitle"
                Layout.fillWidth: true
                text: card.subtitle
                elide: Text.ElideRight
                color: Theme.colors.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySmall.pixelSize
            }
        }

        AppIcon {
            id: chevron
            name: "chevron_right"
            size: 24
            color: Theme.colors.textMuted
        }
    }
}
