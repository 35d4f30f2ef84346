/*
 * Presents the controller's servers to QML as a searchable list. m_search holds the whole list and
 * m_rows the positions in it that match the query, in ascending order; entryAt and rowOf translate
 * between row and server. watch() follows one controller at a time and routes its signals to the
 * take methods, which refresh the rows, the selection, the error code or the latency roles.
 * Latencies are not copied: data() asks the controller's latency object on each read.
 */
#include "server_list_model.hpp"

#include <algorithm>

#include "base/guarded.hpp"
#include "catalogue/country_codes.hpp"
#include "catalogue/server_catalogue.hpp"
#include "catalogue/unicode_text.hpp"
#include "l10n/connection_error_text.hpp"
#include "l10n/language_change.hpp"
#include "screens/shared/view_objects.hpp"

namespace tovra::app {

namespace {

constexpr int kGoodBelow = 150;  // milliseconds: up to here a time reads as good
constexpr int kFairBelow = 400;  // and up to here as fair; slower is poor

}  // namespace

ServerListModel::ServerListModel(QObject* parent) : QAbstractListModel(parent) {
    // The code itself has not changed; the signal makes the views read its text again in the new
    // language.
    onLanguageChange(this, [this] { emit errorCodeChanged(); });
}

ServerListModel::~ServerListModel() {
    // A model that never called testLatency leaves a running test alone.
    if (m_startedTest && m_controller) m_controller->latency().cancel();
}

// NoAnswer is tested first so that it cannot fall into another level. Both limits are inclusive:
// 150 is Good, 151 and 400 are Fair, 401 is Poor.
ServerListModel::LatencyLevel ServerListModel::latencyLevel(int latency) {
    if (latency == NoAnswer) return Silent;
    if (latency < 0) return Unmeasured;
    if (latency <= kGoodBelow) return Good;
    return latency <= kFairBelow ? Fair : Poor;
}

QString ServerListModel::errorText() const {
    return m_errorCode.isEmpty() ? QString() : connectionErrorText(m_errorCode);
}

void ServerListModel::componentComplete() {
    // A controller set from QML before completion takes precedence over the application's.
    if (auto* views = viewContextOf(this); !m_controller && views) setController(&views->app().connection());
}

void ServerListModel::setController(ConnectionController* controller) {
    if (controller == m_controller) return;
    watch(controller);
    emit controllerChanged();
}

void ServerListModel::watch(ConnectionController* controller) {
    // Cutting the stored handles one by one leaves other connections of this object, such as the
    // views' own, untouched.
    for (auto& connection : m_watches) disconnect(connection);
    m_controller = controller;
    if (controller) {
        m_watches[0] =
            connect(controller, &ConnectionController::serversChanged, this, &ServerListModel::takeServers);
        m_watches[1] = connect(controller, &ConnectionController::selectedServerChanged, this,
                               &ServerListModel::takeSelection);
        m_watches[2] = connect(controller, &ConnectionController::errorCodeChanged, this,
                               &ServerListModel::takeErrorCode);
        ServerLatency* latency = &controller->latency();
        m_watches[3] =
            connect(latency, &ServerLatency::resultsChanged, this, &ServerListModel::takeLatencies);
        m_watches[4] =
            connect(latency, &ServerLatency::progressChanged, this, &ServerListModel::latencyChanged);
        m_watches[5] =
            connect(latency, &ServerLatency::runningChanged, this, &ServerListModel::latencyChanged);
    }
    // The selection first, so that the rows of the new list read it.
    m_selected = controller ? controller->selectedServer() : nullptr;
    // takeServers works out the empty text with the old error code; takeErrorCode does so again
    // even when the code is unchanged, so the text ends up matching both.
    takeServers();
    takeErrorCode();
    emit latencyChanged();
}

// The signal does not say which servers changed, so every row is announced, limited to the two
// latency roles. With no rows, count() - 1 would give an invalid index, hence the check.
void ServerListModel::takeLatencies() {
    if (!m_rows.empty()) emit dataChanged(index(0), index(count() - 1), {LatencyRole, LatencyLevelRole});
}

void ServerListModel::testLatency() {
    if (!m_controller) return;
    m_startedTest = true;
    // The whole list is tested, not just the rows the query leaves visible.
    m_controller->latency().test(m_controller->servers());
}

void ServerListModel::stopLatencyTest() {
    if (m_controller) m_controller->latency().cancel();
}

bool ServerListModel::testing() const {
    return m_controller && m_controller->latency().running();
}

int ServerListModel::tested() const {
    return m_controller ? static_cast<int>(m_controller->latency().measured()) : 0;
}

int ServerListModel::testTotal() const {
    return m_controller ? static_cast<int>(m_controller->latency().total()) : 0;
}

// The positions in m_rows belong to the old list and mean nothing in the new one, so the current
// query is searched afresh at once instead of being narrowed.
void ServerListModel::takeServers() {
    m_search = ServerSearch(m_controller ? m_controller->servers() : std::vector<ServerEntryPtr>{});
    setRows(m_search.find(m_query));
}

// Only the row that loses the selection and the row that gains it are announced. m_selected is
// updated first, because views read SelectedRole in response. A null entry, or one the search
// hides, has row -1 and is skipped.
void ServerListModel::takeSelection() {
    const ServerEntryPtr before = m_selected;
    m_selected = m_controller ? m_controller->selectedServer() : nullptr;
    if (m_selected == before) return;
    for (const ServerEntryPtr& entry : {before, m_selected}) {
        const int row = rowOf(entry);
        if (row >= 0) emit dataChanged(index(row), index(row), {SelectedRole});
    }
}

void ServerListModel::takeErrorCode() {
    const QString code = m_controller ? m_controller->errorCode() : QString();
    if (code != m_errorCode) {
        m_errorCode = code;
        emit errorCodeChanged();
    }
    updateEmptyText();
}

void ServerListModel::updateEmptyText() {
    const auto now =
        static_cast<EmptyText>(emptyListText(m_rows.empty(), searching(), !m_errorCode.isEmpty()));
    // Rows, search and error can each change without altering the outcome, so the last result is
    // kept and only a different one is announced.
    if (now != m_emptyText) {
        m_emptyText = now;
        emit emptyTextChanged();
    }
}

void ServerListModel::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    // Going from "ber" to "berl" narrows the present rows, while going back to "ber" searches the
    // whole list. An empty old text is contained in every string, so it is excluded and the first
    // letter typed gets a full search. Queries that differ only in raw form keep their rows, yet
    // queryChanged still goes out.
    const QString text = ServerSearch::searchText(query);
    if (text != m_searchText) {
        // Typing on narrows what is already found; anything else searches the whole list.
        const bool narrowing = !m_searchText.isEmpty() && text.contains(m_searchText);
        // Overwritten only after the comparison above has used the old text; m_rows still holds
        // the old matches when narrow reads them.
        m_searchText = text;
        setRows(narrowing ? m_search.narrow(m_rows, query) : m_search.find(query));
    }
    emit queryChanged();
}

// m_rows is replaced only between the begin and end calls, as views may not read rows in that
// span. countChanged follows the reset so that its listeners see the new size.
void ServerListModel::setRows(ServerSearch::Rows rows) {
    const std::size_t before = m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (m_rows.size() != before) emit countChanged();
    updateEmptyText();
}

ServerListModel::EmptyText ServerListModel::emptyText() const {
    return m_emptyText;
}

// Finds the server's position in the whole list by pointer, then looks that position up in m_rows
// by binary search, which needs m_rows ascending. With rows {2, 5, 9}, position 5 gives row 1;
// position 6 lands on 9, does not match and gives -1, a server the search hides.
int ServerListModel::rowOf(const ServerEntryPtr& entry) const {
    if (!entry) return -1;
    const auto& servers = m_search.servers();
    const auto at = std::find(servers.begin(), servers.end(), entry);
    if (at == servers.end()) return -1;
    const auto position = static_cast<std::uint32_t>(at - servers.begin());
    const auto row = std::lower_bound(m_rows.begin(), m_rows.end(), position);
    return row != m_rows.end() && *row == position ? static_cast<int>(row - m_rows.begin()) : -1;
}

// A row outside the list, such as the -1 of an invalid index, gives null, which select() and
// data() rely on.
ServerEntryPtr ServerListModel::entryAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) return nullptr;
    return m_search.servers()[m_rows[static_cast<std::size_t>(row)]];
}

void ServerListModel::select(int row) {
    ServerEntryPtr entry = entryAt(row);
    // The server is handed over rather than its row number, so a later reset of the list cannot
    // change what was picked.
    if (entry && m_controller) runGuarded(m_controller->selectServer(std::move(entry)));
}

void ServerListModel::load() {
    if (m_controller) runGuarded(m_controller->loadServers());
}

int ServerListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const {
    const ServerEntryPtr entry = entryAt(index.row());
    if (!entry || index.column() != 0) return {};
    switch (role) {
        case DisplayNameRole:
            return toQString(displayName(entry->name));
        case CountryCodeRole:
            return toQString(countryCode(entry->name).value_or(std::string()));
        case SelectedRole:
            // Compares pointers, so the selected server must be the very entry held in the list.
            return entry == m_selected;
        case LatencyRole:
        case LatencyLevelRole: {
            // Both roles start from the same lookup, so number and level agree; a server without a
            // result reads as NotMeasured.
            const int latency =
                m_controller ? m_controller->latency().latencyOf(*entry).value_or(NotMeasured) : NotMeasured;
            return role == LatencyRole ? QVariant(latency)
                                       : QVariant(static_cast<int>(latencyLevel(latency)));
        }
        default:
            return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const {
    return {{DisplayNameRole, "displayName"},
            {CountryCodeRole, "countryCode"},
            {SelectedRole, "selected"},
            {LatencyRole, "latency"},
            {LatencyLevelRole, "latencyLevel"}};
}

}  // namespace tovra::app
