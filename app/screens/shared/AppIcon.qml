pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.impl
import Tovra.theme

// A Material Symbols icon from the application's resources, tinted with one colour. Decorative:
// the control that holds it carries the accessible name.
Item {
    id: icon

    // The symbol's name, e.g. "shield", "dns", "public".
    property string name
    // The filled form instead of the outlined one.
    property bool filled: false
    property real size: 24
    property color color: Theme.colors.textPrimary

    implicitWidth: icon.size
    implicitHeight: icon.size
    Accessible.ignored: true

    IconImage {
        id: image
        objectName: "iconImage"
        anchors.fill: parent
        source: icon.name.length > 0
                ? "qrc:/qt/qml/Tovra/assets/icons/" + icon.name + (icon.filled ? "-fill" : "") + ".svg"
                : ""
        sourceSize.width: icon.size
        sourceSize.height: icon.size
        fillMode: Image.PreserveAspectFit
        color: icon.color
    }
}
