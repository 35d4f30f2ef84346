pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tovra.theme
import Tovra.l10n
import Tovra.screens

// The context menu people expect on a text field: Cut, Copy, Paste, Delete, Select All, in the
// current language (Qt's own translations of the standard words). A `secret` field offers neither
// Cut nor Copy. Place it inside the field: it opens on a right click, and from the keyboard with
// the Menu key or Shift+F10 while the field has the focus; the field's own shortcuts (Ctrl+X, C,
// V, A) work as always. The selection of the moment the menu opened is the one acted on, and the
// focus goes back to the field when it closes.
Item {
    id: area
    objectName: "editMenuArea"

    required property TextInput field
    property bool secret: false
    readonly property alias menu: menu

    // Where the selection was when the menu opened: opening it may move the focus.
    property int selectionStart: 0
    property int selectionEnd: 0
    readonly property bool hasSelection: area.selectionEnd > area.selectionStart

    function openAt(x: real, y: real): void {
        area.selectionStart = area.field.selectionStart;
        area.selectionEnd = area.field.selectionEnd;
        menu.popup(area, x, y);
    }

    // Runs one of the field's own edits on the selection the menu was opened with.
    function apply(edit: string): void {
        area.field.forceActiveFocus();
        area.field.select(area.selectionStart, area.selectionEnd);
        switch (edit) {
        case "cut": area.field.cut(); break;
        case "copy": area.field.copy(); break;
        case "paste": area.field.paste(); break;
        case "delete": area.field.remove(area.selectionStart, area.selectionEnd); break;
        case "selectAll": area.field.selectAll(); break;
        }
    }

    anchors.fill: parent

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: point => area.openAt(point.position.x, point.position.y)
    }

    Shortcut {
        sequences: ["Shift+F10", "Menu"]
        enabled: area.field.activeFocus && area.field.visible
        onActivated: {
            const at = area.field.cursorRectangle;
            area.openAt(at.x, at.y + at.height);
        }
    }

    component EditItem: MenuItem {
        id: entry
        required property string edit
        text: EditMenuTexts.text(entry.edit, UiLanguage.code)
        objectName: "edit_" + entry.edit
        Accessible.name: entry.text
        onTriggered: area.apply(entry.edit)
        contentItem: Text {
            leftPadding: 4
            text: entry.text
            color: entry.enabled ? Theme.colors.textPrimary : Theme.colors.textMuted
            font: Theme.body
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 180
            implicitHeight: 36
            radius: 6
            color: Theme.accent
            opacity: entry.highlighted ? 0.18 : 0
        }
    }

    Menu {
        id: menu
        objectName: "editMenu"
        padding: 6
        onClosed: area.field.forceActiveFocus()
        Component.onCompleted: {
            if (area.secret) {
                menu.removeItem(cutEntry);
                menu.removeItem(copyEntry);
            }
        }
        background: Rectangle {
            implicitWidth: 192
            radius: 10
            color: Theme.colors.surfaceRaised
            border.width: 1
            border.color: Theme.colors.border
        }

        EditItem {
            id: cutEntry
            edit: "cut"
            enabled: area.hasSelection && !area.field.readOnly
        }
        EditItem {
            id: copyEntry
            edit: "copy"
            enabled: area.hasSelection
        }
        EditItem {
            edit: "paste"
            enabled: area.field.canPaste
        }
        EditItem {
            edit: "delete"
            enabled: area.hasSelection && !area.field.readOnly
        }
        MenuSeparator {
            contentItem: Rectangle {
                implicitHeight: 1
                color: Theme.colors.border
            }
        }
        EditItem {
            edit: "selectAll"
            enabled: area.field.length > 0
        }
    }
}
