pragma ComponentBehavior: Bound
import QtQuick
import Tovra.theme
import Tovra.screens

// A country's flag, `height` high and 4/3 as wide, inside a hairline border. When the code names
// no country with a picture: the caller's fallback element if it gave one, else a globe icon 1.05
// times the height in the muted text colour. The item's width follows what it shows.
Item {
    id: flag

    // An ISO 3166-1 two- or three-letter code in any case, or empty.
    property string code
    // Shown instead of the globe; the flag takes it as its child.
    property Item fallback: null
    // The picture's address, empty when there is none.
    readonly property string source: FlagSet.imageFor(flag.code)
    readonly property bool hasPicture: flag.source.length > 0
    readonly property bool showsFallback: !flag.hasPicture && flag.fallback !== null
    readonly property bool showsGlobe: !flag.hasPicture && flag.fallback === null

    implicitHeight: 16
    implicitWidth: flag.hasPicture ? picture.width : (flag.showsFallback ? fallbackSlot.implicitWidth : globe.width)
    Accessible.ignored: true

    Item {
        id: picture
        objectName: "flagPicture"
        anchors.verticalCenter: parent.verticalCenter
        visible: flag.hasPicture
        width: flag.height * 4 / 3
        height: flag.height

        Image {
            id: image
            objectName: "flagImage"
            anchors.fill: parent
            source: flag.hasPicture ? flag.source : ""
            sourceSize.width: picture.width
            sourceSize.height: picture.height
            fillMode: Image.Stretch
            smooth: true
            antialiasing: true
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            antialiasing: true
            border.width: 0.5
            border.color: Theme.colors.border
        }
    }

    Item {
        id: fallbackSlot
        objectName: "flagFallback"
        anchors.verticalCenter: parent.verticalCenter
        visible: flag.showsFallback
        implicitWidth: flag.fallback ? flag.fallback.implicitWidth : 0
        implicitHeight: flag.fallback ? flag.fallback.implicitHeight : 0
        width: fallbackSlot.implicitWidth
        height: fallbackSlot.implicitHeight
        children: flag.fallback ? [flag.fallback] : []
    }

    AppIcon {
        id: globe
        objectName: "flagGlobe"
        anchors.verticalCenter: parent.verticalCenter
        visible: flag.showsGlobe
        // Nothing is loaded while the globe is not shown.
        name: flag.showsGlobe ? "public" : ""
        size: 1.05 * flag.height
        color: Theme.colors.textMuted
    }
}
