import QtQuick
import Tovra.theme
import Tovra.l10n
import Tovra.shell
import Tovra.screens

// The root view: the screen of the current route. The start-up, the router's inputs and the tray
// are the application's (ViewContext); this view only shows what they decide.
Item {
    id: root
    objectName: "appRoot"
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // Quit from the keyboard, as the tray's Quit does (the tunnel is stopped first).
    Shortcut {
        sequences: ["Ctrl+Q"]
        onActivated: TrayHost.quit()
    }

    Loader {
        id: page
        objectName: "routePage"
        anchors.fill: parent
        // Texts switch language without a restart; the language code is read here so that a
        // change rebuilds nothing but the texts.
        readonly property string language: UiLanguage.code
        sourceComponent: {
            switch (AppRouter.routeKind) {
            case AppRouter.Splash: return splash
            case AppRouter.SignIn: return signIn
            case AppRouter.SignUp: return signUp
            case AppRouter.Tab: return shell
            default: return notFound
            }
        }
        onStatusChanged: if (page.status === Loader.Error) page.sourceComponent = fatal
    }

    // The screens that offer Quit themselves when the desktop has no notification area.
    Binding {
        target: page.item !== null && "trayAvailable" in page.item ? page.item : null
        property: "trayAvailable"
        value: TrayHost.trayAvailable
    }
    Connections {
        target: page.item
        ignoreUnknownSignals: true
        function onQuitRequested(): void {
            TrayHost.quit();
        }
    }

    Component {
        id: splash
        SplashScreen {}
    }
    Component {
        id: signIn
        SignInScreen {}
    }
    Component {
        id: signUp
        SignUpScreen {}
    }
    Component {
        id: shell
        MainShell {}
    }
    Component {
        id: notFound
        NotFoundPage {
            errorText: AppRouter.navigationError
        }
    }
    Component {
        id: fatal
        FatalErrorView {}
    }
}
