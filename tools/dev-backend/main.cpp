// The reference backend on its own, for the local demo: one seeded account.
#include "dev_backend.hpp"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Turns command-line options into one running DevBackend. The options are checked first, and a bad
// one ends the process with status 2 before a backend exists. The account, its optional code and
// the announcement are then set up before listening starts, and requests are served once the event
// loop runs at the end.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovra-dev-backend"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reference backend and subscription server on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8787)."),
                                  QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption email(QStringLiteral("demo-email"),
                                   QStringLiteral("E-mail of the demo account."), QStringLiteral("email"),
                                   QStringLiteral("demo@tovra.test"));
    const QCommandLineOption password(
        QStringLiteral("demo-password"),
        QStringLiteral("Password of the demo account; required unless TOVRA_DEMO_PASSWORD is set "
                       "(the variable keeps it off the command line, where anyone can read it)."),
        QStringLiteral("password"));
    const QCommandLineOption totp(QStringLiteral("demo-totp"),
                                  QStringLiteral("Ask the demo account for this six-digit code at sign-in."),
                                  QStringLiteral("code"));
    parser.addOptions({port, email, password, totp});
    // Ends the process itself on --help or an unknown option, so the code below sees only
    // well-formed options.
    parser.process(app);

    QTextStream err(stderr);
    // The option wins; the variable serves callers that keep the password out of `ps`.
    const QString demoPassword =
        parser.isSet(password) ? parser.value(password) : qEnvironmentVariable("TOVRA_DEMO_PASSWORD");
    // An empty --demo-password also stops here, even with the variable set, because isSet is
    // already true for it.
    if (demoPassword.isEmpty()) {
        err << "tovra-dev-backend: --demo-password or TOVRA_DEMO_PASSWORD is required\n";
        return 2;
    }
    bool portOk = false;
    const uint portValue = parser.value(port).toUInt(&portOk);
    // The range check must come before the cast to quint16 below: 65536 would wrap to 0, which
    // means any free port.
    if (!portOk || portValue > 65535) {
        err << "tovra-dev-backend: --port must be a number from 0 to 65535\n";
        return 2;
    }

    tovra::devbackend::DevBackend backend;
    auto& account = backend.addAccount(parser.value(email), demoPassword, QStringLiteral("Demo User"));
    if (parser.isSet(totp)) account.totpCode = parser.value(totp);
    backend.setAnnouncement(
        QStringLiteral("en"),
        tovra::devbackend::Json::parse(
            R"({"id":"demo-1","title":"Welcome","body":"This is the local demo backend.","severity":"info"})"));
    // The handler keeps a reference to err, which is declared before backend and so outlives it.
    backend.onUnexpected = [&err](const QString& why) {
        err << "unexpected request: " << why << "\n";
        // Without the flush, messages could sit in the stream's buffer while the event loop runs.
        err.flush();
    };
    if (backend.listen(static_cast<quint16>(portValue)) == 0) {
        err << "tovra-dev-backend: cannot listen on 127.0.0.1:" << portValue << "\n";
        return 1;
    }
    // Prints baseUrl() rather than portValue, since --port 0 gets its real number only from
    // listen(). The temporary stream flushes when the statement ends, before exec() blocks.
    QTextStream(stdout) << "tovra-dev-backend listening on " << backend.baseUrl() << " (account "
                        << account.email << ")\n";
    return app.exec();
}
