pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.l10n
import Tovra.screens

// The sign-in screen's language picker: a bordered button with the globe, "TR", "RU" or "EN" and
// an arrow; its menu lists Türkçe, Русский and English and marks the current one. Choosing a row
// reports its code; the caller stores it.
Item {
    id: menu

    property string language: "en"   // the language setting's code

    signal chosen(string code)

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    Button {
        id: button
        objectName: "languageButton"
        focusPolicy: Qt.StrongFocus
        leftPadding: 10
        rightPadding: 6
        topPadding: 6
        bottomPadding: 6
        text: AuthRules.languageBadge(menu.language)
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("Language: %1").arg(button.text)

        contentItem: Row {
            spacing: 4
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "language"
                size: 18
                color: Theme.colors.textSecondary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                color: Theme.colors.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.detail.pixelSize
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_drop_down"
                size: 20
                color: Theme.colors.textSecondary
            }
        }
        background: Rectangle {
            radius: 10
            color: button.down ? Theme.colors.surfaceRaised : Theme.colors.surface
            border.width: button.visualFocus ? 1.4 : 1
            border.color: button.visualFocus ? Theme.accent : Theme.colors.border
        }
        onClicked: rows.open()
        KeyActivation.onActivated: rows.open()
    }

    Menu {
        id: rows
        objectName: "languageRows"
        x: button.width - rows.width
        y: button.height + 4
        width: 190
        topPadding: 4
        bottomPadding: 4
        background: Rectangle {
            implicitWidth: 190
            radius: 12
            color: Theme.colors.surface
            border.width: 1
            border.color: Theme.colors.border
        }

        Instantiator {
            model: UiLanguage.menuLanguages
            delegate: LanguageRow {
                required property var modelData
                code: modelData.code
                label: modelData.name
                current: menu.language
                onTriggered: menu.chosen(code)
            }
            onObjectAdded: (index, object) => rows.insertItem(index, object as LanguageRow)
            onObjectRemoved: (index, object) => rows.removeItem(object as LanguageRow)
        }
    }
}
