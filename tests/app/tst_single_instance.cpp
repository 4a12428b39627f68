/*
 * Starts a probe program as separate processes to check that a second copy gives way while the
 * first runs, and that killing the first frees its place. Each probe reports "held" or "busy" on
 * standard output, and the test waits for that word before it takes the next step.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

    void startProbe(QProcess& p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The probes share one temporary runtime folder, so they compete with each other and not
        // through the desktop session's own folder.
        env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + u"/single_instance_probe"_s, {});
        QVERIFY(p.waitForStarted());
    }

    QByteArray firstLine(QProcess& p)
    {
        // A line already buffered is taken at once, since waitForReadyRead() waits for new data.
        // After ten silent seconds the result is empty and the caller's comparison fails.
        if (!p.canReadLine())
            p.waitForReadyRead(10000);
        return p.readLine().trimmed();
    }

private slots:
    void initTestCase()
    {
        // The XDG convention wants a runtime folder that only its owner can use, mode 0700.
        QFile::setPermissions(m_runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void secondCopyEndsAtOnceAndFirstSurvivesKill()
    {
        QProcess first;
        startProbe(first);
        // Waiting for "held" fixes the order: the second probe starts only once the first has its
        // place.
        QCOMPARE(firstLine(first), "held");

        QProcess second;
        startProbe(second);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput().trimmed(), "busy");
        QCOMPARE(first.state(), QProcess::Running); // the running copy is left alone

        first.kill(); // SIGKILL: no clean-up runs, the system must drop the guard itself
        QVERIFY(first.waitForFinished(10000));

        QProcess third;
        startProbe(third);
        QCOMPARE(firstLine(third), "held");
        // A probe that holds the place keeps running, so it has to be ended here.
        third.kill();
        third.waitForFinished(10000);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
