pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.shell
import Tovra.screens

// The account tab: who is signed in, the plan, the bandwidth, and the website and sign-out
// actions. Pulling the list down (drag, touchpad) or F5 reloads the subscription.
Rectangle {
    id: screen
    objectName: "accountScreen"
    color: Theme.background

    // How far the list must be pulled past its top to reload.
    readonly property real pullThreshold: 72

    AccountSummary {
        id: account
    }
    WebSession {
        id: web
        onFailed: message => messages.show(message)
    }
    SignOutFlow {
        id: signOut
        onFinished: AppRouter.navigateTo("/login")
    }

    Shortcut {
        sequence: "F5"
        onActivated: account.refresh()
    }

    BrandAppBar {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: qsTr("Account")
    }

    Flickable {
        id: list
        objectName: "accountList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: list.width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.DragOverBounds
        // Pulled far enough while dragging: reload when let go.
        property bool pulledFar: false
        onVerticalOvershootChanged: {
            if (list.dragging && list.verticalOvershoot < -screen.pullThreshold)
                list.pulledFar = true;
        }
        onDraggingChanged: {
            if (!list.dragging && list.pulledFar)
                account.refresh();
            list.pulledFar = false;
        }

        // A touchpad (or wheel) pull at the top: scrolling up past the top by the threshold.
        WheelHandler {
            id: wheelPull
            property real pulled: 0
            enabled: list.atYBeginning
            onWheel: function (event) {
                const delta = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 2;
                if (delta <= 0) {
                    wheelPull.pulled = 0;
                    list.contentY = Math.max(0, Math.min(list.contentHeight - list.height, list.contentY - delta));
                    return;
                }
                wheelPull.pulled += delta;
                if (wheelPull.pulled >= screen.pullThreshold) {
                    wheelPull.pulled = 0;
                    account.refresh();
                }
            }
        }

        ColumnLayout {
            id: content
            x: 20
            y: 20
            width: list.width - 40
            spacing: 16

            ProfileHeader {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                summary: account
            }
            PlanCard {
                Layout.fillWidth: true
                summary: account
            }
            BandwidthCard {
                Layout.fillWidth: true
                summary: account
            }
            PrimaryButton {
                id: upgrade
                objectName: "upgradeButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                radius: 12
                iconName: "open_in_new"
                text: qsTr("Upgrade Plan")
                onClicked: web.open("subscription", qsTr("Couldn't open the link."))
            }
            SecondaryButton {
                id: password
                objectName: "passwordButton"
                Layout.fillWidth: true
                iconName: "lock"
                text: qsTr("Change Password")
                onClicked: web.open("account", qsTr("Couldn't open the link."))
            }
            SecondaryButton {
                id: logOut
                objectName: "logOutButton"
                Layout.fillWidth: true
                iconName: "logout"
                text: qsTr("Log Out")
                danger: true
                enabled: !signOut.running
                onClicked: logoutDialog.open()
            }
        }
    }

    // The refresh indicator: follows the pull, then turns until the reload has ended.
    Rectangle {
        id: indicator
        objectName: "refreshIndicator"
        readonly property real pull: Math.min(1, -list.verticalOvershoot / screen.pullThreshold)
        visible: account.refreshing || indicator.pull > 0
        width: 40
        height: 40
        radius: 20
        anchors.horizontalCenter: parent.horizontalCenter
        y: appBar.height + (account.refreshing ? 16 : Math.max(0, indicator.pull) * 16)
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        Accessible.role: Accessible.Indicator
        Accessible.name: qsTr("Refreshing")

        BusyArc {
            // 22.5 across: an arc of radius 10 about the indicator's centre
            anchors.centerIn: parent
            size: 22.5
            startAngle: -90
            sweep: account.refreshing ? 270 : 300 * Math.max(0, indicator.pull)
            running: account.refreshing
        }
    }

    LogoutDialog {
        id: logoutDialog
        objectName: "logoutDialog"
        onConfirmed: signOut.start()
    }

    MessageBar {
        id: messages
    }
}
