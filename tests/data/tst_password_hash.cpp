/*
 * Checks how passwords are hashed, verified and judged due for a new hash. A hash is one text of
 * four fields joined by $: the scheme, the number of rounds, the salt and the key. The tests split
 * that text to damage single fields or to derive the key again by other means. A stored value may
 * also be a plain password, which still verifies but is to be replaced.
 */
#include "password_hash.h"

#include <QPasswordDigestor>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarn;

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void verifyPassword_data();
    void verifyPassword();
    void weakerValuesAreRaised_data();
    void weakerValuesAreRaised();
    void keyDerivedFromPublicParameters();
};

void TestPasswordHash::verifyPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("accepted");
    const QString hash = data::hashPassword(u"tulip"_s);
    // The fields are 0 scheme, 1 rounds, 2 salt and 3 key; the damaged rows below are put together
    // from them.
    const QStringList parts = hash.split(u'$');
    QTest::newRow("hash, right") << u"tulip"_s << hash << true;
    QTest::newRow("hash, wrong") << u"tulipa"_s << hash << false;
    QTest::newRow("hash, empty") << QString() << hash << false;
    // A second hash of the same password, to show that verifying goes by the salt inside the
    // stored text.
    QTest::newRow("other salt") << u"tulip"_s << data::hashPassword(u"tulip"_s) << true;
    QTest::newRow("plain, right") << u"tulip"_s << u"tulip"_s << true;
    QTest::newRow("plain, prefix") << u"tuli"_s << u"tulip"_s << false;
    QTest::newRow("plain, longer") << u"tulip "_s << u"tulip"_s << false;
    QTest::newRow("plain, polish") << u"hasło"_s << u"hasło"_s << true;
    // Only the salt is replaced, by characters outside Base64; the rounds and the key stay right.
    QTest::newRow("damaged salt") << u"tulip"_s << u"%1$%2$!!$%3"_s.arg(parts[0], parts[1], parts[3]) << false;
    QTest::newRow("zero iterations") << u"tulip"_s << u"%1$0$%2$%3"_s.arg(parts[0], parts[2], parts[3]) << false;
    // A value that starts like a hash but is broken is not taken as a plain password, even when
    // exactly that text is typed.
    QTest::newRow("damaged typed as such") << u"pbkdf2-sha256$x"_s << u"pbkdf2-sha256$x"_s << false;
}

void TestPasswordHash::verifyPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, stored);
    QFETCH(bool, accepted);
    QCOMPARE(data::verifyPassword(password, stored), accepted);
}

// A value that checks out is replaced at sign-in when it is plain or of fewer rounds than new hashes
// get; older hashes still verify with the rounds they were made with.
void TestPasswordHash::weakerValuesAreRaised_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("raised");
    QTest::newRow("plain") << u"tulip"_s << true;
    QTest::newRow("100,000 rounds, as older versions made") << data::hashPassword(u"tulip"_s, 100000) << true;
    QTest::newRow("a new hash") << data::hashPassword(u"tulip"_s) << false;
}

void TestPasswordHash::weakerValuesAreRaised()
{
    QFETCH(QString, stored);
    QFETCH(bool, raised);
    // Whatever its age, the value must verify first, since the question of replacing it comes up
    // only after a sign-in that succeeded.
    QVERIFY(data::verifyPassword(u"tulip"_s, stored));
    QCOMPARE(data::needsNewPasswordHash(stored), raised);
}

// The key is the standard PBKDF2-HMAC-SHA256 whichever library derives it: Qt's own gives the same.
void TestPasswordHash::keyDerivedFromPublicParameters()
{
    // The Polish letters show that the password is hashed as UTF-8. The 1000 rounds must match the
    // number given to Qt below.
    const QString few = data::hashPassword(u"zażółć"_s, 1000);
    const QStringList part = few.split(u'$');
    QCOMPARE(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, u"zażółć"_s.toUtf8(),
                                                QByteArray::fromBase64(part[2].toLatin1()), 1000, 32)
                 .toBase64(),
             part[3].toLatin1());

    const QString stored = data::hashPassword(u"tulip"_s);
    QVERIFY2(stored.startsWith(u"pbkdf2-sha256$600000$"_s), qPrintable(stored));
    const QString parameters = data::passwordHashParameters(stored);
    QCOMPARE(parameters.count(u'$'), 2);
    QVERIFY(stored.startsWith(parameters + u'$'));
    // The parameters are the first three fields, so the same password with them rebuilds the whole
    // stored text.
    QCOMPARE(data::passwordHashFor(u"tulip"_s, parameters), stored);
    QVERIFY(data::passwordHashFor(u"tulipa"_s, parameters) != stored);
    QCOMPARE(data::passwordHashParameters(u"tulip"_s), QString());
    QCOMPARE(data::passwordHashFor(u"tulip"_s, QString()), QString());
    QCOMPARE(data::passwordHashFor(u"tulip"_s, u"pbkdf2-sha256$0$AAAA"_s), QString());
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_password_hash.moc"
