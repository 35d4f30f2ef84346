pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovra.theme
import Tovra.shell
import Tovra.screens

// Route "/login": e-mail and password, then the second-factor code when the account asks for it,
// on the same screen; the password-reset link, the way to sign-up and the language menu.
Rectangle {
    id: screen
    objectName: "signInScreen"
    color: Theme.background

    // Without a notification area the close button only minimises the window: the screen then
    // offers Quit itself.
    property bool trayAvailable: true
    signal quitRequested()

    property bool obscurePassword: true
    readonly property bool isAwaitingCode: authForm.awaitingCode   // once true, stays for as long as the screen lives
    readonly property bool busy: authForm.busy
    readonly property bool canSubmit: authForm.canSubmit

    function submit(): void {
        authForm.submit();
    }

    // A session the program had to end (the keyring refused the renewed sign-in) is explained
    // once, on the sign-in screen that follows: as soon as the screen stands in its window.
    function explainEndedSession(): void {
        const ended = AuthController.takeEndedSessionCode();
        if (ended.length > 0)
            errorDialog.showErrorDialog(qsTr("Signed out"),
                                        AuthController.errorText(ended, qsTr("Sign in failed.")),
                                        qsTr("OK"));
    }
    Timer {
        interval: 0
        running: true
        onTriggered: screen.explainEndedSession()
    }

    function openForgotPassword(): void {
        if (!Links.open(AuthRules.forgotPasswordAddress(Links.websiteRoot, SettingsController.language)))
            messageBar.show(qsTr("Couldn't open the link."));
    }

    AuthForm {
        id: authForm
        kind: AuthForm.SignIn
        email: emailField.text
        password: passwordField.text
        code: codeField.text
        onSignedIn: AppRouter.navigateTo("/home")
        onCodeRequired: codeField.input.forceActiveFocus()
        onSignInFailed: errorDialog.showErrorDialog(
                            qsTr("Sign-in failed"),
                            AuthController.errorText(AuthController.lastErrorCode, qsTr("Sign in failed.")),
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

        // First in the keyboard order, as it is the first thing at the top.
        LanguageMenu {
            id: languageMenu
            objectName: "languageMenu"
            z: 1
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 6
            anchors.rightMargin: 16
            language: SettingsController.language
            onChosen: code => authForm.chooseLanguage(code)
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
                    size: 118
                }

                Text {
                    id: heading
                    objectName: "heading"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Connect to the secure internet")
                    color: Theme.colors.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.headline.pixelSize
                    font.weight: 600
                    Accessible.role: Accessible.Heading
                    Accessible.name: heading.text
                }

                AuthField {
                    id: emailField
                    objectName: "emailField"
                    Layout.fillWidth: true
                    Layout.topMargin: 28
                    label: qsTr("Your email address")
                    iconName: "mail"
                    errorText: authForm.emailError
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    enabled: !screen.busy && !screen.isAwaitingCode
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
                    enabled: !screen.busy && !screen.isAwaitingCode
                    onToggleObscured: screen.obscurePassword = !screen.obscurePassword
                    onAccepted: screen.submit()
                }

                AuthField {
                    id: codeField
                    objectName: "codeField"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    visible: screen.isAwaitingCode
                    label: qsTr("Verification code")
                    iconName: "pin"
                    inputMethodHints: Qt.ImhDigitsOnly
                    maximumLength: 6
                    validator: RegularExpressionValidator {
                        regularExpression: /[0-9]{0,6}/
                    }
                    enabled: !screen.busy
                    onAccepted: screen.submit()
                }

                TextButton {
                    id: forgot
                    objectName: "forgotPassword"
                    Layout.alignment: Qt.AlignRight
                    Layout.topMargin: 6
                    text: qsTr("Forgot Password")
                    enabled: !screen.busy
                    onClicked: screen.openForgotPassword()
                }

                PrimaryButton {
                    id: submit
                    objectName: "submitButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    busy: screen.busy
                    enabled: screen.canSubmit
                    text: screen.isAwaitingCode ? qsTr("Verify") : qsTr("Sign In")
                    onClicked: screen.submit()
                }

                Row {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 18
                    Text {
                        id: noAccount
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Don't have an account? ")
                        color: Theme.colors.textSecondary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.body.pixelSize
                        Accessible.role: Accessible.StaticText
                        Accessible.name: noAccount.text
                    }
                    TextButton {
                        id: createAccount
                        objectName: "createAccount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Create Account")
                        color: Theme.accent
                        weight: Font.DemiBold
                        enabled: !screen.busy
                        onClicked: AppRouter.navigateTo("/register")
                    }
                }
            }
        }
    }

    MessageBar {
        id: messageBar
        background: Theme.error
        foreground: Theme.onAccent
    }

    ErrorDialog {
        id: errorDialog
    }
}
