pragma ComponentBehavior: Bound
import QtQml

// The texts of the forms' validator keys (AuthRules) in the current language; empty for none.
QtObject {
    id: messages

    function text(key: string): string {
        switch (key) {
        case "email_required": return qsTr("Email is required")
        case "email_invalid": return qsTr("Enter a valid email address")
        case "password_required": return qsTr("Password is required")
        case "password_too_short": return qsTr("At least 6 characters")
        case "password_weak": return qsTr("At least 8 characters, incl. upper, lower, and a digit")
        case "full_name_required": return qsTr("Full name is required")
        case "full_name_too_short": return qsTr("Enter at least 2 characters")
        default: return ""
        }
    }
}
