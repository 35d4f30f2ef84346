pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens

// The settings tab: theme and language, the two stored switches, and About. Every control shows
// what SettingsController holds and hands a change straight to it. On a desktop without a
// notification area (`trayAvailable` false) it also offers to quit the program, since the close
// button then only minimises the window.
Rectangle {
    id: screen
    objectName: "settingsScreen"
    color: Theme.background

    property bool trayAvailable: true
    signal quitRequested()

    SettingsEditor {
        id: editor
    }

    BrandAppBar {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: qsTr("Settings")
    }

    Flickable {
        id: list
        objectName: "settingsList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: list.width
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: list.width
            spacing: 0

            SectionHeader {
                objectName: "headerAppearance"
                title: qsTr("Appearance")
            }
            SettingsRow {
                Layout.fillWidth: true
                iconName: "palette"
                title: qsTr("Theme")
                Row {
                    spacing: -1
                    Repeater {
                        model: Theme.choices
                        Segment {
                            id: themeChoice
                            required property var modelData
                            objectName: "theme" + modelData.value.charAt(0).toUpperCase() + modelData.value.slice(1)
                            iconName: modelData.iconName
                            label: qsTranslate("SettingsScreen", modelData.label)
                            selected: SettingsController.theme === modelData.value
                            onClicked: if (!themeChoice.selected) editor.chooseTheme(themeChoice.modelData.value)
                        }
                    }
                }
            }
            SettingsRow {
                Layout.fillWidth: true
                iconName: "language"
                title: qsTr("Language")
                Row {
                    spacing: -1
                    // The labels are the same in every language.
                    Repeater {
                        model: UiLanguage.selectorLanguages
                        Segment {
                            id: languageChoice
                            required property var modelData
                            objectName: "language" + modelData.badge.charAt(0) + modelData.badge.slice(1).toLowerCase()
                            label: modelData.badge
                            selected: SettingsController.language === modelData.code
                            onClicked: if (!languageChoice.selected) editor.chooseLanguage(languageChoice.modelData.code)
                        }
                    }
                }
            }
            Separator {}

            SectionHeader {
                objectName: "headerNotifications"
                title: qsTr("Notifications")
            }
            SettingsRow {
                Layout.fillWidth: true
                iconName: "notifications"
                title: qsTr("Notifications")
                subtitle: qsTr("Connection status notifications")
                SettingsSwitch {
                    objectName: "notificationsSwitch"
                    name: qsTr("Notifications")
                    on: SettingsController.notifications
                    onFlipped: value => editor.setNotifications(value)
                }
            }
            Separator {}

            SectionHeader {
                objectName: "headerPrivacy"
                title: qsTr("Privacy")
            }
            SettingsRow {
                Layout.fillWidth: true
                iconName: "block"
                title: qsTr("Ad Blocking")
                subtitle: qsTr("Block ads and trackers while connected")
                SettingsSwitch {
                    objectName: "adBlockSwitch"
                    name: qsTr("Ad Blocking")
                    on: SettingsController.adBlock
                    onFlipped: value => editor.setAdBlock(value)
                }
            }
            Separator {}

            SectionHeader {
                objectName: "headerAbout"
                title: qsTr("About")
            }
            SettingsRow {
                objectName: "versionRow"
                Layout.fillWidth: true
                iconName: "info"
                iconColor: Theme.colors.textSecondary
                title: qsTr("Version")
                Accessible.description: AppInfo.version
                Text {
                    objectName: "versionText"
                    text: AppInfo.version
                    color: Theme.colors.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.body.pixelSize
                }
            }
            SettingsRow {
                objectName: "rateRow"
                Layout.fillWidth: true
                iconName: "star"
                iconColor: Theme.colors.textSecondary
                title: qsTr("Rate the App")
                clickable: true
                AppIcon {
                    name: "chevron_right"
                    size: 20
                    color: Theme.colors.textMuted
                }
            }
            SettingsRow {
                objectName: "privacyRow"
                Layout.fillWidth: true
                iconName: "privacy_tip"
                iconColor: Theme.colors.textSecondary
                title: qsTr("Privacy Policy")
                clickable: true
                onClicked: Links.openWeb(editor.websitePage(Links.websiteRoot, "privacy-policy"))
                AppIcon {
                    name: "chevron_right"
                    size: 20
                    color: Theme.colors.textMuted
                }
            }
            SettingsRow {
                objectName: "termsRow"
                Layout.fillWidth: true
                iconName: "description"
                iconColor: Theme.colors.textSecondary
                title: qsTr("Terms of Use")
                clickable: true
                onClicked: Links.openWeb(editor.websitePage(Links.websiteRoot, "terms-of-use"))
                AppIcon {
                    name: "chevron_right"
                    size: 20
                    color: Theme.colors.textMuted
                }
            }
            Separator {
                visible: quitRow.visible
            }
            SettingsRow {
                id: quitRow
                objectName: "quitRow"
                visible: !screen.trayAvailable
                Layout.fillWidth: true
                iconName: "power_settings_new"
                iconColor: Theme.error
                title: qsTr("Quit TovraVPN")
                subtitle: qsTr("Disconnects and closes the program. Closing the window only minimises it.")
                clickable: true
                onClicked: screen.quitRequested()
            }
        }
    }

    component Separator: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.preferredHeight: 1
        color: Theme.colors.border
    }
}
