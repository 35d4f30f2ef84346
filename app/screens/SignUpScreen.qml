pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovra.theme
import Tovra.shell
import Tovra.screens

// Route "/register": full name, e-mail, password and an optional referral code make an account.
Rectangle {
    id: screen
    objectName: "signUpScreen"
    color: Theme.background

    // Without a notification area the close button only minimises the window: the screen then
    // offers Quit itself.
    property bool trayAvailable: true
    signal quitRequested()

    property bool obscurePassword: true
    property bool showReferralField: false   // once revealed, stays
    readonly property bool busy: authForm.busy

    function submit(): void {
        authForm.submit();
    }

    AuthForm {
        id: authForm
        kind: AuthForm.SignUp
        fullName: nameField.text
        email: emailField.text
        password: passwordField.text
        referral: referralField.text
        referralShown: screen.showReferralField
        onSignedUp: AppRouter.navigateTo("/home")
        onSignUpFailed: errorDialog.showErrorDialog(
                            qsTr("Sign-up failed"),
                            AuthController.errorText(AuthController.lastErrorCode, qsTr("Registration failed.")),
                            qsTr("OK"))
    }

    Item {
        id: content
        objectName: "content"
        anchors.fill: parent

        NumberAnimation on opacity {
            from: 0
            to: 1
            duration: 800
            easing.type: Easing.Bezier
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }

        QuitButton {
            z: 1
            visible: !screen.trayAvailable
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.topMargin: 10
            anchors.leftMargin: 12
            onClicked: screen.quitRequested()
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: scroller.width
            contentHeight: Math.max(scroller.height, form.implicitHeight + 96)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: form
                x: 28
                width: scroller.width - 56
                y: Math.max(48, (scroller.contentHeight - form.implicitHeight) / 2)
                spacing: 0

                BrandLogo {
                    Layout.alignment: Qt.AlignHCenter
                    size: 92
                }

                Text {
                    id: heading
                    objectName: "heading"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Create Account")
                    color: Theme.colors.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.headline.pixelSize
                    font.weight: 600
                    Accessible.role: Accessible.Heading
                    Accessible.name: heading.text
                }

                AuthField {
                    id: nameField
                    objectName: "nameField"
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    label: qsTr("Full Name")
                    iconName: "person"
                    errorText: authForm.fullNameError
                    inputMethodHints: Qt.ImhNone  // Qt has no hints for names or capitalised words
                    enabled: !screen.busy
                    onAccepted: emailField.input.forceActiveFocus()
                }

                AuthField {
                    id: emailField
                    objectName: "emailField"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    label: qsTr("Your email address")
                    iconName: "mail"
                    errorText: authForm.emailError
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    enabled: !screen.busy
                    onAccepted: passwordField.input.forceActiveFocus()
                }

                AuthField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    label: qsTr("Password")
                    iconName: "lock"
                    errorText: authForm.passwordError
                    secret: true
                    obscured: screen.obscurePassword
                    enabled: !screen.busy
                    onToggleObscured: screen.obscurePassword = !screen.obscurePassword
                    onAccepted: screen.submit()
                }

                // The referral link, and in its place once tapped the referral field; the height
                // follows smoothly.
                Item {
                    id: referralArea
                    objectName: "referralArea"
                    property real openHeight: screen.showReferralField ? referralField.implicitHeight
                                                                       : referralLink.implicitHeight + 4
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    Layout.preferredHeight: referralArea.openHeight
                    clip: true

                    Behavior on openHeight {
                        NumberAnimation {
                            duration: 220
                            easing.type: Easing.Bezier
                            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                        }
                    }

                    TextButton {
                        id: referralLink
                        objectName: "referralLink"
                        visible: !screen.showReferralField
                        text: qsTr("Have a referral code?")
                        iconName: "redeem"
                        color: Theme.accent
                        enabled: !screen.busy
                        onClicked: {
                            screen.showReferralField = true;
                            referralField.input.forceActiveFocus();
                        }
                    }

                    AuthField {
                        id: referralField
                        objectName: "referralField"
                        width: referralArea.width
                        visible: screen.showReferralField
                        label: qsTr("Referral code")
                        iconName: "redeem"
                        inputMethodHints: Qt.ImhPreferUppercase
                        enabled: !screen.busy
                    }
                }

                PrimaryButton {
                    id: submit
                    objectName: "submitButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    busy: screen.busy
                    enabled: authForm.canSubmit
                    text: qsTr("Create Account")
                    onClicked: screen.submit()
                }

                Row {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 18
                    Text {
                        id: haveAccount
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Already have an account? ")
                        color: Theme.colors.textSecondary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.body.pixelSize
                        Accessible.role: Accessible.StaticText
                        Accessible.name: haveAccount.text
                    }
                    TextButton {
                        id: signIn
                        objectName: "signInLink"
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Sign In")
                        color: Theme.accent
                        weight: Font.DemiBold
                        enabled: !screen.busy
                        onClicked: AppRouter.navigateTo("/login")
                    }
                }
            }
        }
    }

    ErrorDialog {
        id: errorDialog
    }
}
