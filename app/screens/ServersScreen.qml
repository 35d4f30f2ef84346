pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovra.theme
import Tovra.shell
import Tovra.screens

// The second tab: the subscription's servers under a search field. A tap on a server selects it
// and returns to the home tab. The list, its filtering and what shows instead of an empty list
// are the ServerListModel's; this view only lays them out.
Rectangle {
    id: screen
    objectName: "serversScreen"
    color: Theme.background

    // The controller whose servers are shown; the application's own unless one is given.
    property alias controller: serverList.controller
    readonly property string listHeading: qsTr("All Servers (%1)").arg(serverList.count)

    ServerListModel {
        id: serverList
        objectName: "serverList"
        query: search.text
    }

    // A new screen reloads the list once it has been shown, without waiting for the result.
    AfterFirstFrame {
        id: firstFrame
        onDrawn: serverList.load()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BrandAppBar {
            id: appBar
            Layout.fillWidth: true
            title: qsTr("Servers")
        }

        Item {
            id: searchBox
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            Layout.bottomMargin: 8
            implicitHeight: search.implicitHeight

            AppTextField {
                id: search
                objectName: "searchField"
                anchors.fill: parent
                leftPadding: 16 + 20 + 12
                rightPadding: serverList.searching ? clear.width + 8 : 16
                topPadding: 15
                bottomPadding: 15
                placeholderText: qsTr("Search by country or city...")
                radius: 12
                inputMethodHints: Qt.ImhNoPredictiveText
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("Search by country or city...")
                // The reading order: the field, its clear button, the list header's action, the
                // list (the action sits inside the list, which would otherwise come first).
                KeyNavigation.tab: clear


                AppIcon {
                    id: searchIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: Theme.fieldIcon
                }
            }

            ToolButton {
                id: clear
                objectName: "clearSearch"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                visible: serverList.searching
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.ignored: !clear.visible  // Qt offers hidden items on the bus
                Accessible.name: qsTr("Clear search")
                KeyNavigation.tab: testButton
                KeyNavigation.backtab: search
                KeyActivation.onActivated: clear.clicked()
                onClicked: {
                    search.clear();
                    search.forceActiveFocus();
                }

                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        name: "close"
                        size: 20
                        color: Theme.fieldIcon
                    }
                }
                background: Rectangle {
                    radius: 20
                    color: clear.down ? Theme.colors.surfaceRaised : "transparent"
                    FocusRing {
                        shown: clear.visualFocus
                        radius: 20
                    }
                }
            }
        }

        Item {
            id: listArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            DataText {
                id: emptyText
                objectName: "emptyText"
                anchors.fill: parent
                anchors.margins: 32
                visible: serverList.emptyText !== ServerListModel.NotEmpty
                text: serverList.emptyText === ServerListModel.NoResults
                      ? qsTr("No results found")
                      : serverList.emptyText === ServerListModel.ErrorText
                        ? serverList.errorText
                        : qsTr("Loading servers...")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                font: Theme.body
                color: Theme.bodyColor
                Accessible.role: Accessible.StaticText
                Accessible.name: emptyText.text
            }

            ListView {
                id: list
                objectName: "serverListView"
                anchors.fill: parent
                visible: serverList.count > 0
                clip: true
                model: serverList
                reuseItems: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                KeyNavigation.backtab: testButton
                // Tab into the list lands on its first tile.
                onActiveFocusChanged: if (list.activeFocus && list.currentIndex < 0 && list.count > 0) list.currentIndex = 0
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.List
                Accessible.name: screen.listHeading
                // Keyboard moves keep the current tile in view.
                onCurrentIndexChanged: list.positionViewAtIndex(list.currentIndex, ListView.Contain)

                // The header scrolls with the tiles: it sits in the room the top margin makes above
                // the first one. (A `header` component cannot be made from a bound file in Qt 6.4.)
                topMargin: heading.height

                Item {
                    id: heading
                    // A ListView keeps its declared children for itself; the content scrolls.
                    parent: list.contentItem
                    y: -heading.height
                    width: list.width
                    height: headingRow.height + 16 + (progress.visible ? progress.height + 4 : 8)

                    Item {
                        id: headingRow
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 20
                        anchors.rightMargin: 12
                        anchors.top: parent.top
                        anchors.topMargin: 12
                        height: Math.max(headingText.implicitHeight, testButton.implicitHeight)

                        Text {
                            id: headingText
                            objectName: "listHeader"
                            anchors.left: parent.left
                            anchors.right: testButton.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: screen.listHeading
                            elide: Text.ElideRight
                            color: Theme.colors.textMuted
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.detail.pixelSize
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.5
                            Accessible.role: Accessible.Heading
                            Accessible.name: headingText.text
                        }

                        // Measures on demand only: nothing is probed until the user asks.
                        TextButton {
                            id: testButton
                            objectName: "testLatency"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: serverList.testing ? qsTr("Stop test") : qsTr("Test latency")
                            iconName: serverList.testing ? "close" : "timer"
                            Accessible.role: Accessible.Button
                            KeyNavigation.backtab: clear
                            // Inside the list's focus scope: on to the current tile itself.
                            Keys.onTabPressed: {
                                if (list.currentIndex < 0 && list.count > 0) list.currentIndex = 0;
                                if (list.currentItem) list.currentItem.forceActiveFocus();
                            }
                            onClicked: serverList.testing ? serverList.stopLatencyTest() : serverList.testLatency()
                        }
                    }

                    Column {
                        id: progress
                        objectName: "latencyProgress"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 20
                        anchors.rightMargin: 20
                        anchors.top: headingRow.bottom
                        anchors.topMargin: 4
                        visible: serverList.testing
                        spacing: 6

                        Text {
                            id: progressText
                            objectName: "latencyProgressText"
                            width: parent.width
                            text: qsTr("Testing latency… %1 of %2").arg(serverList.tested.toLocaleString(Qt.locale(), "f", 0))
                                                                     .arg(serverList.testTotal.toLocaleString(Qt.locale(), "f", 0))
                            elide: Text.ElideRight
                            color: Theme.colors.textSecondary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.detail.pixelSize
                            Accessible.role: Accessible.StaticText
                            Accessible.name: progressText.text
                        }
                        Rectangle {
                            id: track
                            width: parent.width
                            height: 3
                            radius: 1.5
                            color: Theme.colors.border
                            Rectangle {
                                height: parent.height
                                radius: parent.radius
                                width: serverList.testTotal > 0 ? parent.width * serverList.tested / serverList.testTotal : 0
                                color: Theme.accent
                            }
                        }
                    }
                }

                delegate: ServerTile {
                    id: tile
                    required property int index
                    width: list.width
                    divider: tile.index > 0
                    onPicked: {
                        serverList.select(tile.index);
                        AppRouter.navigateTo("/home");
                    }
                }

                ScrollBar.vertical: ScrollBar {
                    id: scrollBar
                    policy: ScrollBar.AsNeeded
                }
            }
        }
    }
}
