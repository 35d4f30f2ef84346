import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.shell
import Tovra.screens

// The frame of the four tabs: the current tab's screen above the bottom tab bar. Opening a tab
// makes a new instance of its screen. Not "Bound": Qt 6.4 refuses to let the Loader make a bound
// component's object ("outside its creation context"), which left every tab empty.
Item {
    id: shell
    objectName: "mainShell"

    // Whether the close button can hide the window in a notification area; without one the
    // settings tab offers Quit, and `quitRequested` asks for it.
    property bool trayAvailable: true
    signal quitRequested()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Loader {
            id: screen
            objectName: "tabPage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Reading the location makes a new screen for every visit of a tab.
            property string location: AppRouter.location
            onLocationChanged: screen.sourceComponent = screen.componentFor(AppRouter.selectedTab)
            Component.onCompleted: screen.sourceComponent = screen.componentFor(AppRouter.selectedTab)
            onStatusChanged: if (screen.status === Loader.Error) screen.sourceComponent = fatal

            function componentFor(index: int): Component {
                switch (index) {
                case 1: return servers
                case 2: return account
                case 3: return settings
                default: return home
                }
            }
        }

        Rectangle {
            id: bar
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            color: Theme.tabBarBackground

            RowLayout {
                anchors.fill: parent
                spacing: 0
                Repeater {
                    model: AppRouter.tabs
                    TabBarItem {
                        required property var modelData
                        required property int index
                        objectName: "tab" + index
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        iconName: modelData.iconName
                        label: qsTranslate("MainShell", modelData.label)
                        selected: AppRouter.selectedTab === index
                        onClicked: AppRouter.selectTab(index)
                    }
                }
            }
        }
    }

    Binding {
        target: screen.item !== null && "trayAvailable" in screen.item ? screen.item : null
        property: "trayAvailable"
        value: shell.trayAvailable
    }
    Connections {
        target: screen.item
        ignoreUnknownSignals: true
        function onQuitRequested(): void {
            shell.quitRequested();
        }
    }

    Component {
        id: home
        HomeScreen {}
    }
    Component {
        id: servers
        ServersScreen {}
    }
    Component {
        id: account
        AccountScreen {}
    }
    Component {
        id: settings
        SettingsScreen {}
    }
    Component {
        id: fatal
        FatalErrorView {}
    }
}
