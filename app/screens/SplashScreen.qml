// Not ComponentBehavior: Bound: Qt 6.4's Loader makes its item in a context of its own, which a
// bound component refuses to be created in.
import QtQuick
import Tovra.theme
import Tovra.screens

// The start-up screen: the brand mark growing in over falling streaks, the loading dots below.
// The intro runs once, 1300 ms from creation. With reduced motion there are no streaks, no ring
// and no growth; the logo is there at once and only the dots fade in and pulse.
Item {
    id: splash

    // The intro's raw progress, 0 to 1, linear.
    property real progress

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("TovraVPN")

    NumberAnimation on progress {
        from: 0
        to: 1
        duration: 1300
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Loader {
        id: background
        anchors.fill: parent
        active: !Theme.reduceMotion
        sourceComponent: SplashStreaks {
            objectName: "splashStreaks"
        }
    }
    Binding {
        target: background.item
        property: "progress"
        value: splash.progress
        when: background.item !== null
    }

    BrandLogo {
        id: logo
        objectName: "splashLogo"
        anchors.centerIn: parent
        size: 156
        opacity: Theme.reduceMotion ? 1 : MotionCurves.introOpacity(splash.progress)
        scale: Theme.reduceMotion ? 1 : MotionCurves.introScale(splash.progress)
    }

    LoadingDots {
        id: dots
        objectName: "splashDots"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 68
        opacity: MotionCurves.introOpacity(splash.progress)
    }
}
