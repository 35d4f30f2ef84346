// Start-up and idle cost of the TovraVPN program (release, offscreen, loading data/app.so):
// process start to the first frame with its split, resident memory at the splash and 10 s later,
// and, with the window hidden in the tray and no tunnel, CPU time and frames drawn over 60 s.
// Baseline in the same run: a bare Qt Quick program showing one rectangle.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace {

// Runs the host and the baseline as child processes and measures them from outside: times come
// from their trace lines on standard error, memory and CPU time from /proc, and commands go in
// through standard input. main first starts the two in turn for the medians, then keeps each alive
// once for the memory and idle figures. The helpers work on one byte buffer per process: waitFor
// appends to it, marks parses it, and framesDrawn clears it before asking for a new count.
struct Run {
    std::map<std::string, double> marks;  // "[host] <mark> <ms> ms"
};

// Points the home, state, configuration and runtime directories into dir, which has to outlive the
// process. The backend address is on loopback, and without the bus variable the desktop's session
// bus is not found through it.
QProcessEnvironment environment(const QTemporaryDir& dir) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TOVRA_HOST_TRACE", "1");
    env.insert("HOME", dir.path());
    env.insert("XDG_STATE_HOME", dir.path() + "/state");
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("ProgramData", dir.path() + "/programdata");
    env.insert("TOVRA_BACKEND_URL", "http://127.0.0.1:9");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    return env;
}

// Reads in steps of 50 ms until the text is there, the limit has passed or the process has ended.
// Text already in seen returns true at once, and output read before a failure stays there for the
// caller to print.
bool waitFor(QProcess& p, QByteArray& seen, const QByteArray& text, int limitMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!seen.contains(text) && clock.elapsed() < limitMs && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(50);
        seen += p.readAllStandardError();
    }
    return seen.contains(text);
}

std::map<std::string, double> marks(const QByteArray& text) {
    std::map<std::string, double> out;
    // "[host] first frame 182.4 ms" gives the key "first frame" and the value 182.4; a frame count
    // has no "ms" and does not match.
    static const QRegularExpression line(QStringLiteral("\\[host\\] ([a-z ]+) ([0-9.]+) ms"));
    auto it = line.globalMatch(QString::fromUtf8(text));
    while (it.hasNext()) {
        const auto m = it.next();
        // emplace keeps the first value if a mark is printed twice.
        out.emplace(m.captured(1).toStdString(), m.captured(2).toDouble());
    }
    return out;
}

long rssKiB(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    // Takes the first word of each line and skips the rest until the wanted key comes; its value
    // is in KiB. The result is -1 if the file cannot be read or has no such line.
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

double cpuSeconds(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), {});
    // The program name may itself hold spaces or brackets, so counting starts after the last ')'.
    // The + 2 steps over it and the space, which makes index 0 the third field of the file.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    std::vector<std::string> fields;
    while (rest >> field) fields.push_back(field);
    // Fields 14 and 15 of the file (utime, stime) are 11 and 12 after the name.
    const double ticks = std::stod(fields.at(11)) + std::stod(fields.at(12));
    // At 100 ticks a second, 250 ticks are 2.5 s.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long framesDrawn(QProcess& p, QByteArray& seen) {
    // Without this the wait below could end on an earlier answer.
    seen.clear();
    p.write("frames\n");
    if (!waitFor(p, seen, "frames drawn ")) return -1;
    // The label may arrive before its number and line end, so this waits a little longer for the
    // rest.
    waitFor(p, seen, "\n", 500);
    const auto at = seen.indexOf("frames drawn ");
    // The label is 13 characters long; "frames drawn 42" followed by a line end gives 42.
    return seen.mid(at + 13).split('\n').value(0).toLong();
}

void stop(QProcess& p) {
    p.terminate();
    // Asks first and kills after 5 s. The second wait collects the process before its QProcess is
    // destroyed.
    if (!p.waitForFinished(5000)) p.kill(), p.waitForFinished(5000);
}

// A mark that was never printed has an empty list in hostMarks and shows as -1.0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString host = QStringLiteral(TOVRA_HOST_BINARY);
    const QString bare = QStringLiteral(TOVRA_BARE_QUICK_BINARY);
    constexpr int kRuns = 5;

    std::map<std::string, std::vector<double>> hostMarks;
    std::vector<double> bareFirst;
    for (int i = 0; i < kRuns; ++i) {
        // Taking turns lets a slow spell of the machine fall on both programs, and each start gets
        // an empty directory of its own.
        for (const bool isHost : {true, false}) {
            QTemporaryDir dir;
            QProcess p;
            p.setProcessEnvironment(environment(dir));
            p.start(isHost ? host : bare, {});
            QByteArray seen;
            if (!waitFor(p, seen, "first frame")) {
                std::fprintf(stderr, "no first frame from %s:\n%s\n", isHost ? "host" : "baseline",
                             seen.constData());
                return 1;
            }
            // This mark can follow the first frame. The result is not checked, because the
            // baseline prints no such line and just uses up the 300 ms.
            waitFor(p, seen, "window shown", 300);
            const auto m = marks(seen);
            if (isHost)
                for (const auto& [k, v] : m) hostMarks[k].push_back(v);
            else
                bareFirst.push_back(m.at("first frame"));
            stop(p);
        }
    }
    std::printf("start to first frame, median of %d (ms): TovraVPN %.1f, baseline bare Qt Quick %.1f\n",
                kRuns, median(hostMarks["first frame"]), median(bareFirst));
    std::printf(
        "  split (ms since start): library loaded %.1f, QML engine and plug-ins ready %.1f, "
        "root view created %.1f, first frame %.1f\n",
        median(hostMarks["library loaded"]), median(hostMarks["engine ready"]),
        median(hostMarks["view started"]), median(hostMarks["first frame"]));

    // Memory and idle cost, each program once.
    for (const bool isHost : {true, false}) {
        QTemporaryDir dir;
        QProcess p;
        p.setProcessEnvironment(environment(dir));
        p.start(isHost ? host : bare, {});
        QByteArray seen;
        if (!waitFor(p, seen, "first frame")) return 1;
        const long rssSplash = rssKiB(p.processId());
        QThread::sleep(10);
        const long rssLater = rssKiB(p.processId());
        p.write("hide\n");
        QThread::msleep(500);
        // The CPU readings lie inside the two frame counts, so the cost of answering them stays
        // out of the 60 s figure.
        const long framesBefore = framesDrawn(p, seen);
        const double cpuBefore = cpuSeconds(p.processId());
        QThread::sleep(60);
        const double cpu = cpuSeconds(p.processId()) - cpuBefore;
        const long frames = framesDrawn(p, seen) - framesBefore;
        std::printf(
            "%s: resident memory %.1f MB at the first frame, %.1f MB 10 s later; hidden 60 s: "
            "CPU %.2f s, frames drawn %ld\n",
            isHost ? "TovraVPN" : "baseline bare Qt Quick", static_cast<double>(rssSplash) / 1024.0,
            static_cast<double>(rssLater) / 1024.0, cpu, frames);
        stop(p);
    }
    return 0;
}
