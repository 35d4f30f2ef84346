pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// The home tab, where the user connects and disconnects: the announcement, the error, the state,
// the main button, the server in use and, while connected, the traffic. Everything is drawn from
// the connection controller; the screen keeps nothing of its own.
Rectangle {
    id: screen

    // The controller shown (the application's unless given).
    property alias connection: homeModel.connection

    objectName: "homeScreen"
    color: Theme.background

    // Keeps the control that has the keyboard's focus in view.
    function reveal(target: Item): void {
        let inside = false;
        for (let up = target; up !== null; up = up.parent) {
            if (up === column) {
                inside = true;
                break;
            }
        }
        if (!inside) return;
        const top = target.mapToItem(column, 0, 0).y + column.y - 12;
        const bottom = top + target.height + 24;
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top);
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(bottom - scroller.height, scroller.contentHeight - scroller.height);
    }

    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged(): void {
            const focused = screen.Window.window ? screen.Window.window.activeFocusItem : null;
            if (focused) screen.reveal(focused);
        }
    }

    HomeModel {
        id: homeModel
        objectName: "homeModel"
        colors: Theme.colors
    }

    BrandAppBar {
        id: appBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: qsTr("TovraVPN")

        AbstractButton {
            id: bell
            objectName: "bellButton"
            implicitWidth: 44
            implicitHeight: 44
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Notifications")
            ToolTip.visible: bell.hovered || bell.visualFocus
            ToolTip.delay: 500
            ToolTip.text: qsTr("Notifications")
            // The bell has no action yet.
            AppIcon {
                id: bellIcon
                anchors.centerIn: parent
                name: "notifications"
                size: 24
                color: appBar.foreground
            }
            FocusRing {
                id: bellFrame
                shown: bell.visualFocus
                radius: 6
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "homeScroller"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: scroller.width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: 16

            AnnouncementCard {
                id: announcement
                Layout.fillWidth: true
                visible: homeModel.announcementShown
                home: homeModel
            }

            ErrorBanner {
                id: errorBanner
                objectName: "errorBanner"
                Layout.fillWidth: true
                visible: homeModel.errorCode.length > 0
                text: homeModel.errorText
            }

            StatusCard {
                id: statusCard
                Layout.fillWidth: true
                home: homeModel
            }

            ConnectButton {
                id: connectButton
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                home: homeModel
            }

            ConnectionStatusLine {
                id: statusLine
                Layout.fillWidth: true
                home: homeModel
            }

            ServerCard {
                id: serverCard
                Layout.fillWidth: true
                Layout.topMargin: 4
                home: homeModel
            }

            RowLayout {
                id: stats
                objectName: "statTiles"
                Layout.fillWidth: true
                visible: homeModel.row.connected
                spacing: 12

                StatTile {
                    id: upload
                    objectName: "uploadTile"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "arrow_upward"
                    value: Formatters.bytes(homeModel.sentBytes)
                    label: qsTr("Upload")
                }
                StatTile {
                    id: download
                    objectName: "downloadTile"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "arrow_downward"
                    value: Formatters.bytes(homeModel.receivedBytes)
                    label: qsTr("Download")
                }
                StatTile {
                    id: duration
                    objectName: "durationTile"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "timer"
                    value: Formatters.elapsed(homeModel.elapsedSeconds)
                    label: qsTr("Duration")
                }
            }
        }
    }
}
