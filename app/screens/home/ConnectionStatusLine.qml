pragma ComponentBehavior: Bound
import QtQuick
import Tovra.theme
import Tovra.screens

// One line under the main button, centred: the state in its colour and, while connected, the
// server in use below it.
Item {
    id: line

    required property HomeModel home

    implicitHeight: rows.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: line.home.row.statusText

    Column {
        id: rows
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6

        Row {
            id: stateRow
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6

            AppIcon {
                id: stateIcon
                anchors.verticalCenter: parent.verticalCenter
                visible: line.home.row.statusIcon.length > 0
                name: line.home.row.statusIcon
                size: 18
                color: line.home.row.statusColor
            }
            Text {
                id: stateText
                objectName: "statusLine"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(stateText.implicitWidth,
                                line.width - (stateIcon.visible ? stateIcon.width + stateRow.spacing : 0))
                text: line.home.row.statusText
                elide: Text.ElideRight
                color: line.home.row.statusColor
                font.family: Theme.fontFamily
                font.pixelSize: Theme.title.pixelSize
                font.weight: line.home.row.statusStrong ? Font.DemiBold : Font.Medium
            }
        }

        Row {
            id: serverRow
            objectName: "statusLineServerRow"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: line.home.row.connected
            spacing: 6

            CountryFlag {
                id: flag
                anchors.verticalCenter: parent.verticalCenter
                visible: line.home.countryCode.length > 0
                code: line.home.countryCode
                height: 15
            }
            DataText {
                id: serverName
                objectName: "statusLineServer"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(serverName.implicitWidth,
                                line.width - (flag.visible ? flag.width + serverRow.spacing : 0))
                text: line.home.serverTitle
                elide: Text.ElideRight
                color: Theme.bodyColor
                font: Theme.body
            }
        }
    }
}
