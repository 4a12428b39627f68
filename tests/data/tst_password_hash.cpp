#include "password_hash.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarn;

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void verifyPassword_data();
    void verifyPassword();
};

void TestPasswordHash::verifyPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("accepted");
    const QString hash = data::hashPassword(u"tulip"_s);
    const QStringList parts = hash.split(u'$');
    QTest::newRow("hash, right") << u"tulip"_s << hash << true;
    QTest::newRow("hash, wrong") << u"tulipa"_s << hash << false;
    QTest::newRow("hash, empty") << QString() << hash << false;
    QTest::newRow("other salt") << u"tulip"_s << data::hashPassword(u"tulip"_s) << true;
    QTest::newRow("plain, right") << u"tulip"_s << u"tulip"_s << true;
    QTest::newRow("plain, prefix") << u"tuli"_s << u"tulip"_s << false;
    QTest::newRow("plain, longer") << u"tulip "_s << u"tulip"_s << false;
    QTest::newRow("plain, polish") << u"hasło"_s << u"hasło"_s << true;
    QTest::newRow("damaged salt") << u"tulip"_s << u"%1$%2$!!$%3"_s.arg(parts[0], parts[1], parts[3]) << false;
    QTest::newRow("zero iterations") << u"tulip"_s << u"%1$0$%2$%3"_s.arg(parts[0], parts[2], parts[3]) << false;
    QTest::newRow("damaged typed as such") << u"pbkdf2-sha256$x"_s << u"pbkdf2-sha256$x"_s << false;
}

void TestPasswordHash::verifyPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, stored);
    QFETCH(bool, accepted);
    QCOMPARE(data::verifyPassword(password, stored), accepted);
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_password_hash.moc"
