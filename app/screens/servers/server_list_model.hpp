#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include "server_search.hpp"
#include "tunnel/connection_controller.hpp"

namespace tovra::app {

// The servers screen's list: the connection controller's servers with the search applied, one
// row per entry kept, in the controller's order. Rows know their entry, so a tap selects that very
// entry even when several share its name. The model follows the controller's list, selection and
// error code, and resets once per change of the search text or of the list.
class ServerListModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Null means the application's controller, taken when the element is complete.
    Q_PROPERTY(tovra::app::ConnectionController* controller READ controller WRITE setController NOTIFY
                   controllerChanged)
    // The search field's text as typed; the search uses it lower-cased, not trimmed.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY errorCodeChanged)
    // The error code's text (connectionErrorText); follows the language.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorCodeChanged)
    Q_PROPERTY(EmptyText emptyText READ emptyText NOTIFY emptyTextChanged)
    // The latency test of the whole list: running, and how far it got.
    Q_PROPERTY(bool testing READ testing NOTIFY latencyChanged)
    Q_PROPERTY(int tested READ tested NOTIFY latencyChanged)
    Q_PROPERTY(int testTotal READ testTotal NOTIFY latencyChanged)

public:
    enum Role {
        DisplayNameRole = Qt::UserRole + 1,  // "displayName": the name as shown
        CountryCodeRole,                     // "countryCode": two capital letters, or empty
        SelectedRole,                        // "selected": the controller's selected entry itself
        LatencyRole,                         // "latency": milliseconds, NoAnswer or NotMeasured
        LatencyLevelRole,                    // "latencyLevel": a LatencyLevel
    };

    static constexpr int NoAnswer = -1;
    static constexpr int NotMeasured = -2;

    // How a measured time reads: the colour the tile gives it.
    enum LatencyLevel { Unmeasured, Good, Fair, Poor, Silent };
    Q_ENUM(LatencyLevel)
    static LatencyLevel latencyLevel(int latency);

    // What the list area shows instead of an empty list.
    enum EmptyText {
        NotEmpty = static_cast<int>(EmptyListText::None),
        NoResults = static_cast<int>(EmptyListText::NoResults),
        ErrorText = static_cast<int>(EmptyListText::Error),
        Loading = static_cast<int>(EmptyListText::Loading),
    };
    Q_ENUM(EmptyText)

    explicit ServerListModel(QObject* parent = nullptr);
    // A test this list started stops with it (the screen closed).
    ~ServerListModel() override;

    ConnectionController* controller() const { return m_controller; }
    void setController(ConnectionController* controller);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool searching() const { return !m_searchText.isEmpty(); }
    int count() const { return static_cast<int>(m_rows.size()); }
    QString errorCode() const { return m_errorCode; }
    QString errorText() const;
    EmptyText emptyText() const;

    // The entry of a row; null for a row that does not exist.
    ServerEntryPtr entryAt(int row) const;

    // Makes the row's entry the selected server without waiting for the controller, which may
    // move an active tunnel to it. Does nothing for a row that does not exist.
    Q_INVOKABLE void select(int row);
    // Reloads the subscription through the controller without waiting for it.
    Q_INVOKABLE void load();
    // Measures every server of the controller's list (the search does not narrow it), or stops
    // the test under way.
    Q_INVOKABLE void testLatency();
    Q_INVOKABLE void stopLatencyTest();
    bool testing() const;
    int tested() const;
    int testTotal() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void controllerChanged();
    void queryChanged();
    void countChanged();
    void errorCodeChanged();
    void emptyTextChanged();
    void latencyChanged();

private:
    void watch(ConnectionController* controller);
    void takeServers();
    void takeSelection();
    void takeErrorCode();
    void takeLatencies();
    void updateEmptyText();
    // Replaces the rows in one reset and tells what followed from it.
    void setRows(ServerSearch::Rows rows);
    int rowOf(const ServerEntryPtr& entry) const;

    QPointer<ConnectionController> m_controller;
    QMetaObject::Connection m_watches[6];
    bool m_startedTest = false;

    ServerSearch m_search;
    ServerSearch::Rows m_rows;
    QString m_query;
    QString m_searchText;  // m_query lower-cased: what m_rows were found for
    ServerEntryPtr m_selected;
    QString m_errorCode;
    EmptyText m_emptyText = Loading;
};

}  // namespace tovra::app
