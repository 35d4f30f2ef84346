import QtQuick
import Tovra

// Stands in for any view that fails to build. Turkish only, on purpose: it is the one page that
// must not depend on anything that could have failed.
Rectangle {
    id: fatal
    objectName: "fatalErrorView"
    anchors.fill: parent
    color: Theme.fatalBackground
    LayoutMirroring.enabled: false

    Text {
        id: message
        anchors.fill: parent
        anchors.margins: 24
        text: "TovraVPN\n\nBir sorun oluştu. Lütfen uygulamayı yeniden başlatın."
        color: Theme.fatalText
        font.pixelSize: Theme.body.pixelSize
        lineHeight: 1.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: message.text
    }
}
