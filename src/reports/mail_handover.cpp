#include "mail_handover.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#include <mapi.h>
#include <string>
#else
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#endif

using namespace Qt::StringLiterals;

namespace tarn::reports {
namespace {

#ifdef Q_OS_WIN

// Simple MAPI's wide-character message, as documented; declared here because not every SDK's
// mapi.h (MinGW's) has it.
struct WideFileDesc
{
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    PWSTR lpszPathName;
    PWSTR lpszFileName;
    PVOID lpFileType;
};
struct WideRecipDesc
{
    ULONG ulReserved;
    ULONG ulRecipClass;
    PWSTR lpszName;
    PWSTR lpszAddress;
    ULONG ulEIDSize;
    PVOID lpEntryID;
};
struct WideMessage
{
    ULONG ulReserved;
    PWSTR lpszSubject;
    PWSTR lpszNoteText;
    PWSTR lpszMessageType;
    PWSTR lpszDateReceived;
    PWSTR lpszConversationID;
    FLAGS flFlags;
    WideRecipDesc* lpOriginator;
    ULONG nRecipCount;
    WideRecipDesc* lpRecips;
    ULONG nFileCount;
    WideFileDesc* lpFiles;
};
using SendMailW = ULONG(WINAPI*)(LHANDLE, ULONG_PTR, WideMessage*, FLAGS, ULONG);

MailHandover sendWithMapi(const MailMessage& message, QWidget* parent)
{
    // Loaded once and never unloaded: a mail program may leave its threads in our process.
    static const HMODULE library = LoadLibraryW(L"MAPI32.DLL");
    const auto send = library ? reinterpret_cast<SendMailW>(
                                    reinterpret_cast<void*>(GetProcAddress(library, "MAPISendMailW")))
                              : nullptr;
    if (!send)
        return {MailHandover::NoMailProgram, {}};

    std::wstring path = QDir::toNativeSeparators(message.attachment).toStdWString();
    std::wstring fileName = QFileInfo(message.attachment).fileName().toStdWString();
    std::wstring subject = message.subject.toStdWString();
    std::wstring name = message.recipient.toStdWString();
    std::wstring address = (u"SMTP:"_s + message.recipient).toStdWString();

    WideFileDesc file{};
    file.nPosition = ULONG(-1);
    file.lpszPathName = path.data();
    file.lpszFileName = fileName.data();
    WideRecipDesc recipient{};
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = name.data();
    recipient.lpszAddress = address.data();
    WideMessage mail{};
    mail.lpszSubject = subject.data();
    mail.nFileCount = 1;
    mail.lpFiles = &file;
    if (!message.recipient.isEmpty()) {
        mail.nRecipCount = 1;
        mail.lpRecips = &recipient;
    }
    const ULONG_PTR window = parent ? ULONG_PTR(parent->window()->winId()) : 0;
    const ULONG result = send(0, window, &mail, MAPI_DIALOG | MAPI_LOGON_UI, 0);
    switch (result) {
    case SUCCESS_SUCCESS:
    case MAPI_USER_ABORT: // closed unsent in the mail program: the user's choice, nothing to report
        return {MailHandover::Handed, {}};
    case MAPI_E_FAILURE: // no default mail program, or one without Simple MAPI
    case MAPI_E_LOGIN_FAILURE:
    case MAPI_E_NOT_SUPPORTED:
        return {MailHandover::NoMailProgram, {}};
    default:
        return {MailHandover::Failed, u"kod MAPI %1"_s.arg(result)};
    }
}

#else

// How long xdg-email has to say whether a mail program took the message. Some mail programs it
// runs in the foreground until the user closes them; one still running then has the message.
constexpr int kAnswerWaitMs = 5000;

// xdg-email's exit codes for "no tool found" and "the desktop's mail action failed".
constexpr int kNoToolFound = 3;
constexpr int kActionFailed = 4;

MailHandover sendWithXdgEmail(const MailMessage& message)
{
    // An argument list, never a shell line: the recipient comes from the store. Being a plain
    // address by now, it cannot read as an option or a mailto link.
    QStringList arguments{u"--utf8"_s, u"--subject"_s, message.subject, u"--attach"_s, message.attachment};
    if (!message.recipient.isEmpty())
        arguments << message.recipient;

    // Neither parented nor deleted while it runs: QProcess's destructor would kill a mail program
    // still open when Tarn closes. For the same reason its output goes to files, not to pipes that
    // would break under the mail program once Tarn has gone.
    auto* process = new QProcess;
    const QString errorLog = QFileInfo(message.attachment).dir().filePath(u"xdg-email.log"_s);
    process->setProgram(u"xdg-email"_s);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(errorLog);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return {MailHandover::NoMailProgram, {}};
    }

    // Waits with the windows painted but deaf to the user, who could otherwise send twice.
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kAnswerWaitMs, &loop, &QEventLoop::quit);
    if (process->state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return {MailHandover::Handed, {}};
    }

    const bool crashed = process->exitStatus() != QProcess::NormalExit;
    const int code = process->exitCode();
    delete process;
    if (!crashed && code == 0)
        return {MailHandover::Handed, {}};
    if (!crashed && (code == kNoToolFound || code == kActionFailed))
        return {MailHandover::NoMailProgram, {}};
    QFile log(errorLog);
    const QString said = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.read(2000)).trimmed() : QString();
    const QString how = crashed ? u"xdg-email przerwał pracę"_s : u"xdg-email zakończył pracę z kodem %1"_s.arg(code);
    return {MailHandover::Failed, said.isEmpty() ? how : how + u": "_s + said};
}

#endif

} // namespace

MailHandover handOverToMailProgram(const MailMessage& message, QWidget* parent)
{
    // The recipient is the store's text: whatever is not one plain address is left for the user to type.
    MailMessage checked = message;
    checked.recipient = plainMailAddress(message.recipient);
#ifdef Q_OS_WIN
    return sendWithMapi(checked, parent);
#else
    Q_UNUSED(parent);
    return sendWithXdgEmail(checked);
#endif
}

QString plainMailAddress(const QString& text)
{
    // Deliberately narrower than the mail standard: no quoted parts, no '%', '?', '&', ':' or
    // blanks, which a mailto link or a mail program's command line would read as more than an address.
    static const QRegularExpression address(
        uR"(\A[A-Za-z0-9_+][A-Za-z0-9._+-]*@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+\z)"_s);
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 254 || !address.match(trimmed).hasMatch())
        return {};
    return trimmed;
}

} // namespace tarn::reports
