/*
 * Holds the whole settings file in memory as one ordered JSON object and converts between its
 * values and QVariant. The first init, get or set opens the file; reads are then served from
 * m_values, while set writes the complete object to disk each time. Though init, get, set and
 * readOr return tasks, the file work in them is synchronous.
 */
#include "settings/settings_store.hpp"

#include "platform/storage_exception.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace tovra::app {
namespace {

using Json = nlohmann::ordered_json;

// Goes before every name, so "theme" is kept under "settings_theme". A different prefix would hide
// the values already saved.
const QString kPrefix = QStringLiteral("settings_");

enum class Kind { Text, Integer, Real, Boolean, TextList, Other };

// Puts all integer widths in one kind, because an int is read back as a qint64 and must still
// match an int fallback. A QVariantList is not a TextList, even when it holds only texts; it falls
// under Other.
Kind kindOf(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QString:
            return Kind::Text;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return Kind::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return Kind::Real;
        case QMetaType::Bool:
            return Kind::Boolean;
        case QMetaType::QStringList:
            return Kind::TextList;
        default:
            return Kind::Other;
    }
}

Json toJson(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QString:
            return value.toString().toStdString();
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            return value.toLongLong();
        // Unsigned types have their own branch so that a value above the qint64 range is not
        // turned negative on the way out.
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::UShort:
            return value.toULongLong();
        case QMetaType::Double:
        case QMetaType::Float:
            return value.toDouble();
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            Json list = Json::array();
            // toList also converts a QStringList, so both list types share this loop, and nested
            // lists and maps are handled by the recursion.
            for (const QVariant& item : value.toList()) list.push_back(toJson(item));
            return list;
        }
        case QMetaType::QVariantMap: {
            Json object = Json::object();
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it)
                object[it.key().toStdString()] = toJson(it.value());
            return object;
        }
        default:
            // Types without a branch of their own are reduced to their text, while an invalid or
            // null variant becomes a JSON null.
            if (!value.isValid() || value.isNull()) return nullptr;
            return value.toString().toStdString();
    }
}

// Stored values come back with the type they were stored with; a JSON text (for other kinds)
// comes back as text.
std::optional<QVariant> fromJson(const Json& value) {
    if (value.is_string()) return QVariant(QString::fromStdString(value.get<std::string>()));
    if (value.is_boolean()) return QVariant(value.get<bool>());
    // Covers unsigned numbers too. A real number such as 2.0 is written with its decimal point, so
    // it does not end up here but comes back as a double.
    if (value.is_number_integer()) return QVariant(value.get<qint64>());
    if (value.is_number_float()) return QVariant(value.get<double>());
    if (value.is_array()) {
        QStringList texts;
        for (const Json& item : value) {
            // One item that is not text turns the whole array into its JSON text: ["a", 1] comes
            // back as the string ["a",1]. An empty array is an empty QStringList.
            if (!item.is_string()) return QVariant(QString::fromStdString(value.dump()));
            texts << QString::fromStdString(item.get<std::string>());
        }
        return QVariant(texts);
    }
    // A null counts as not stored, so readOr gives its fallback.
    if (value.is_null()) return std::nullopt;
    return QVariant(QString::fromStdString(value.dump()));
}

}  // namespace

// A like of kind Other matches nothing, not even a value of its own type, so readOr with such a
// fallback returns the fallback.
bool sameSettingKind(const QVariant& value, const QVariant& like) {
    const Kind kind = kindOf(like);
    return kind != Kind::Other && kindOf(value) == kind;
}

SettingsStore::SettingsStore(QString filePath) : m_path(std::move(filePath)) {}

QString SettingsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/settings.json");
}

QCoro::Task<void> SettingsStore::init() {
    // Opening is synchronous, so concurrent first calls cannot overlap: the first opens, the
    // rest find it open.
    open();
    co_return;
}

// Each throw comes before m_opened is set, which is what makes a later call try again, and
// m_values is assigned only once the outcome is settled.
void SettingsStore::open() {
    if (m_opened) return;
    QFile file(m_path);
    // No file is created here; the first successful set does that.
    if (!file.exists()) {
        m_values = Json::object();
        m_opened = true;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) throw StorageException("storage_unavailable");
    const QByteArray bytes = file.readAll();
    file.close();
    // The last argument turns off parse exceptions, so bad text, an empty file included, yields a
    // discarded value. The check below also catches valid JSON that is not an object, such as [].
    Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // Keep the broken file for whoever wants to look at it; start from the defaults.
        const QString aside = m_path + QStringLiteral(".broken-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
        // If the rename fails, opening must fail as well: starting empty would let the next save
        // overwrite the broken file.
        if (!QFile::rename(m_path, aside)) throw StorageException("storage_unavailable");
        m_movedAside = aside;
        parsed = Json::object();
    }
    m_values = std::move(parsed);
    m_opened = true;
}

QCoro::Task<std::optional<QVariant>> SettingsStore::get(QString name) {
    open();
    const std::string key = (kPrefix + name).toStdString();
    const auto it = m_values.find(key);
    if (it == m_values.end()) co_return std::nullopt;
    co_return fromJson(*it);
}

QCoro::Task<void> SettingsStore::set(QString name, QVariant value) {
    open();
    Json next = m_values;
    // A map holding a = 1, for example, is of kind Other and is stored as the string {"a":1}, not
    // as a nested object.
    const Kind kind = kindOf(value);
    // Any other kind is kept as its JSON text, so that it reads back as text.
    next[(kPrefix + name).toStdString()] = kind == Kind::Other ? Json(toJson(value).dump()) : toJson(value);
    // A throw here skips the assignment below, so after a failed save m_values keeps its former
    // content.
    save(next);
    m_values = std::move(next);
    co_return;
}

// The fallback does not cover storage failures: an exception from get passes through to the
// caller.
QCoro::Task<QVariant> SettingsStore::readOr(QString name, QVariant fallback) {
    const std::optional<QVariant> stored = co_await get(name);
    if (stored && sameSettingKind(*stored, fallback)) co_return *stored;
    co_return fallback;
}

void SettingsStore::save(const Json& next) const {
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) throw StorageException("storage_unavailable");
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) throw StorageException("storage_unavailable");
    const std::string text = next.dump(2) + "\n";
    // The result needs no check here: QSaveFile remembers a failed write, and commit then drops
    // the temporary file and returns false.
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) throw StorageException("storage_unavailable");
}

}  // namespace tovra::app
