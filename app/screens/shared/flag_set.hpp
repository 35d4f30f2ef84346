#pragma once

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QObject>
#include <QString>

namespace tovra::app {

// The flag picture for a country code, from a folder of 4:3 SVG files named by lower-case ISO
// 3166-1 two-letter code (Debian's iso-flags-svg). The code is read in upper case as an ISO
// 3166-1 two- or three-letter code; an unassigned code or a missing file gives none.
QString flagFilePath(const QString& code, const QString& folder);

// The folder the application takes its flags from: TOVRA_FLAG_DIR when set, else the folder the
// build was configured with.
QString defaultFlagFolder();

// The flags for the views. Looks the files up once per code.
class FlagSet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FlagSet(QObject* parent = nullptr);

    // The address of the picture of the country `code` names, or empty when there is none.
    Q_INVOKABLE QString imageFor(const QString& code) const;

private:
    QString m_folder;
    mutable QHash<QString, QString> m_known;
};

}  // namespace tovra::app
