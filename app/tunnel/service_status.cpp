/*
 * Splits a status reply at whitespace and reads its counters by position, leaving the zero
 * defaults unless the first word is exactly RUNNING.
 */
#include "tunnel/service_status.hpp"

#include <QRegularExpression>
#include <QStringList>

namespace tovra::app {

ServiceStatus parseServiceStatus(const QString& reply) {
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    const QStringList pieces = reply.trimmed().split(kSpace, Qt::SkipEmptyParts);
    ServiceStatus status;
    if (pieces.isEmpty() || pieces.front() != QLatin1String("RUNNING")) return status;
    status.running = true;
    const auto number = [&pieces](qsizetype i) -> std::int64_t {
        // For "RUNNING 500 abc", piece 1 gives 500, piece 2 fails to parse and gives 0, and piece
        // 3 is absent and gives 0.
        if (i >= pieces.size()) return 0;
        bool ok = false;
        const qlonglong value = pieces[i].toLongLong(&ok, 10);
        return ok ? value : 0;
    };
    status.sentBytes = number(1);
    status.receivedBytes = number(2);
    status.seconds = number(3);
    return status;
}

}  // namespace tovra::app
