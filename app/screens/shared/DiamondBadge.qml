pragma ComponentBehavior: Bound
import QtQuick
import Tovra.theme
import Tovra.screens

// An icon inside a square outline turned by 45 degrees whose corners touch the middle of the
// badge's sides.
Item {
    id: badge

    property string iconName
    property bool iconFilled: false
    property real size: 46
    property color color: Theme.violet
    property color iconColor: badge.color

    implicitWidth: badge.size
    implicitHeight: badge.size
    Accessible.ignored: true

    Rectangle {
        id: outline
        objectName: "diamondOutline"
        anchors.centerIn: parent
        width: 0.7071 * badge.size
        height: 0.7071 * badge.size
        rotation: 45
        antialiasing: true
        color: "transparent"
        border.width: 1.4
        border.color: badge.color
    }

    AppIcon {
        id: icon
        anchors.centerIn: parent
        name: badge.iconName
        filled: badge.iconFilled
        size: 0.46 * badge.size
        color: badge.iconColor
    }
}
