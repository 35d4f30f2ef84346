pragma ComponentBehavior: Bound
import QtQuick
import Tovra.theme
import Tovra.screens

// The title of a section in capitals (plain Unicode upper-casing, no language's rules).
Text {
    id: header

    required property string title

    topPadding: 20
    bottomPadding: 8
    leftPadding: 20
    text: SectionText.capitals(header.title)
    color: Theme.colors.textMuted
    font.family: Theme.fontFamily
    font.pixelSize: Theme.sectionHeader.pixelSize
    font.weight: 600
    font.letterSpacing: 1.0
    Accessible.role: Accessible.Heading
    Accessible.name: header.title
}
