// Two PCs, each a process with its own settings, on one server store: a change one confirms is
// what the other shows after its next refresh.
#include "pg_test_server.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using tarn::testsupport::PgTestServer;

// Starts two copies of a helper program, each with its own settings folder, against one test
// server. The watcher reports the client's name, the writer changes it, and the watcher, told to
// look again, must report the new name. Separate processes share no memory, so the change can
// reach the watcher only through the server.
class TestTwoPcs : public QObject
{
    Q_OBJECT

private:
    // A PC's settings folder, pointing the program at the test server.
    static QProcessEnvironment pcEnvironment(const QString& configHome, const QString& service)
    {
        QSettings settings(QDir(configHome).filePath(u"Tarn/Tarn.conf"_s), QSettings::IniFormat);
        settings.setValue(u"store/engine"_s, u"postgresql"_s);
        settings.setValue(u"store/service"_s, service);
        // Writes the file to disk now, because the child process reads it as soon as it starts.
        settings.sync();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_CONFIG_HOME"_s, configHome);
        return env;
    }

    static QString probe() { return QDir(QCoreApplication::applicationDirPath()).filePath(u"pc_probe"_s); }

private slots:
    void changeOfOnePcIsSeenByTheOther()
    {
        PgTestServer server;
        TARN_REQUIRE_PG_SERVER(server);
        server.insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Przed"_s}});
        QTemporaryDir first, second;

        QProcess watcher;
        watcher.setProcessEnvironment(pcEnvironment(second.path(), server.service()));
        watcher.start(probe(), {u"watch"_s, u"1"_s});
        // Waiting for the old name proves the watcher had read the row before the writer changes
        // it.
        QVERIFY(watcher.waitForReadyRead(10000));
        QCOMPARE(watcher.readLine().trimmed(), QByteArray("Przed"));

        QProcess writer;
        writer.setProcessEnvironment(pcEnvironment(first.path(), server.service()));
        writer.start(probe(), {u"write"_s, u"1"_s, u"Po zmianie"_s});
        QVERIFY(writer.waitForFinished(10000));
        QCOMPARE(writer.readAllStandardOutput().trimmed(), QByteArray("ok"));

        // The empty line is the watcher's cue to read again.
        watcher.write("\n");
        QVERIFY(watcher.waitForReadyRead(10000));
        QCOMPARE(QString::fromUtf8(watcher.readLine().trimmed()), u"Po zmianie"_s);
        // The end of its input is what lets the watcher finish.
        watcher.closeWriteChannel();
        QVERIFY(watcher.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestTwoPcs)
#include "tst_two_pcs.moc"
