pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra.theme
import Tovra.screens

// The backend's announcement: its picture at 16:7 across the card, then a strip in the severity's
// colour beside the title and body. With a web link the whole card opens it in the browser; the
// addresses come from the backend, so only http and https ones are loaded or opened, and a card
// whose link is anything else is plain text that does not react.
Item {
    id: card

    required property HomeModel home
    readonly property bool linked: Links.isWebAddress(card.home.announcementLink)
    readonly property url imageSource: Links.imageSource(card.home.announcementImage)
    readonly property bool hasText: card.home.announcementTitle.length > 0
                                    || card.home.announcementBody.length > 0 || card.linked
    readonly property color accent: card.home.announcementAccent

    // Opens the link in the browser; a refusal or failure is not reported.
    function open(): void {
        if (card.linked) Links.openWeb(card.home.announcementLink);
    }

    objectName: "announcementCard"
    implicitHeight: column.implicitHeight + 2
    activeFocusOnTab: card.linked
    Accessible.role: card.linked ? Accessible.Link : Accessible.StaticText
    Accessible.name: card.home.announcementTitle.length > 0 ? card.home.announcementTitle
                   : card.home.announcementBody.length > 0 ? card.home.announcementBody
                   : qsTr("Announcement")
    Accessible.description: card.home.announcementBody
    Accessible.focusable: card.linked
    Accessible.focused: card.activeFocus
    Accessible.onPressAction: card.open()
    KeyActivation.enabled: card.linked
    KeyActivation.space: true
    KeyActivation.onActivated: card.open()

    TapHandler {
        id: tap
        enabled: card.linked
        onTapped: card.open()
    }
    HoverHandler {
        id: hover
        enabled: card.linked
        cursorShape: Qt.PointingHandCursor
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.border
        FocusRing {
            shown: card.activeFocus
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1
        spacing: 0

        Item {
            id: imageBox
            objectName: "announcementImageBox"
            readonly property bool shown: image.status === Image.Loading || image.status === Image.Ready
            Layout.fillWidth: true
            Layout.preferredHeight: imageBox.shown ? imageBox.width * 7 / 16 : 0
            visible: imageBox.shown
            clip: true

            Rectangle {
                id: placeholder
                objectName: "announcementImagePlaceholder"
                anchors.fill: parent
                visible: image.status === Image.Loading
                color: Theme.colors.surfaceRaised
            }
            Image {
                id: image
                objectName: "announcementImage"
                anchors.fill: parent
                source: card.imageSource
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                smooth: true
            }
        }

        RowLayout {
            id: textRow
            objectName: "announcementText"
            Layout.fillWidth: true
            visible: card.hasText
            spacing: 0

            Rectangle {
                id: strip
                Layout.fillHeight: true
                implicitWidth: 3
                color: card.accent
            }
            ColumnLayout {
                id: texts
                Layout.fillWidth: true
                Layout.margins: 14
                spacing: 4

                DataText {
                    id: title
                    objectName: "announcementTitle"
                    Layout.fillWidth: true
                    visible: card.home.announcementTitle.length > 0
                    text: card.home.announcementTitle
                    wrapMode: Text.Wrap
                    color: Theme.colors.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.titleSmall.pixelSize
                    font.weight: Font.Bold
                }
                DataText {
                    id: body
                    objectName: "announcementBody"
                    Layout.fillWidth: true
                    visible: card.home.announcementBody.length > 0
                    text: card.home.announcementBody
                    wrapMode: Text.Wrap
                    lineHeight: 1.35
                    color: Theme.colors.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.detail.pixelSize
                }
            }
            AppIcon {
                id: arrow
                Layout.rightMargin: 14
                Layout.alignment: Qt.AlignVCenter
                visible: card.linked
                name: "open_in_new"
                size: 18
                color: card.accent
            }
        }
    }
}
