import QtQuick

// A text that shows data from outside (the backend, a subscription, the user's own entries): always
// plain text. Qt's default would read it as rich text when it looks like markup, so a plan title
// such as `<img src="http://…">` would make the program fetch a remote image.
Text {
    textFormat: Text.PlainText
}
