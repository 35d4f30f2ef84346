#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>

#include <optional>

namespace tovra::app {

// The user's preferences: a typed JSON file (one object, every key "settings_" + name), written
// atomically so that a crash mid-write leaves the old or the new file, never a broken one.
// Values are text, integer, real number, boolean or list of texts (QString, qint64, double, bool,
// QStringList); anything else is stored as its JSON text. Failures throw StorageException.
class SettingsStore {
public:
    // filePath: the JSON file; the default is "settings.json" in the application's config folder.
    explicit SettingsStore(QString filePath = defaultFilePath());

    static QString defaultFilePath();

    // Reads the file once; later calls return at once. A missing file is an empty store; a file
    // that does not parse as a JSON object is renamed aside (kept) and the store starts empty.
    // A file that cannot be read fails, and the next call tries again.
    QCoro::Task<void> init();
    QCoro::Task<std::optional<QVariant>> get(QString name);
    QCoro::Task<void> set(QString name, QVariant value);
    // The stored value when it has the type of fallback, otherwise fallback.
    QCoro::Task<QVariant> readOr(QString name, QVariant fallback);

    // Where a broken file was moved on opening, or empty.
    QString movedAsidePath() const { return m_movedAside; }

private:
    void open();
    void save(const nlohmann::ordered_json& next) const;

    QString m_path;
    bool m_opened = false;
    nlohmann::ordered_json m_values = nlohmann::ordered_json::object();
    QString m_movedAside;
};

// True when value has the same kind (text, integer, real, boolean, list of texts) as like.
bool sameSettingKind(const QVariant& value, const QVariant& like);

}  // namespace tovra::app
