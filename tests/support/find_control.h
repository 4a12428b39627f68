#pragma once

#include <QStringList>
#include <QWidget>
#include <QtTest/QTest>

namespace tarn::testsupport {

/// The child of `root` with this object name and type. When there is none, records a test
/// failure naming what was looked for and what is there, and returns null: follow with
/// QVERIFY(control) so the test stops.
template <typename T>
T* findControl(QWidget* root, const QString& objectName)
{
    if (!root) {
        QTest::qFail(qPrintable(QStringLiteral("findControl(%1): the root widget is null").arg(objectName)), __FILE__,
                     __LINE__);
        return nullptr;
    }
    if (T* found = root->findChild<T*>(objectName))
        return found;
    QStringList present;
    for (const T* candidate : root->findChildren<T*>())
        if (!candidate->objectName().isEmpty())
            present.append(candidate->objectName());
    const QString message = QStringLiteral("%1 has no %2 named \"%3\"; it has: %4")
                                .arg(root->objectName().isEmpty() ? QString::fromLatin1(root->metaObject()->className())
                                                                  : root->objectName(),
                                     QString::fromLatin1(T::staticMetaObject.className()), objectName,
                                     present.isEmpty() ? QStringLiteral("none") : present.join(QStringLiteral(", ")));
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    return nullptr;
}

} // namespace tarn::testsupport
