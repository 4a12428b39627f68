/*
 * Reads standard input byte by byte up to a newline or end of input while a local guard keeps echo
 * off, so the saved terminal mode comes back on return and also when an exception unwinds.
 */
#include "console_password.h"

#include <cstdio>
#include <string>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace tarn::storetool {

namespace {

// Turns terminal echo off for its lifetime; does nothing when input is not a terminal.
class HiddenInput
{
public:
    HiddenInput()
    {
#ifdef Q_OS_WIN
        m_handle = GetStdHandle(STD_INPUT_HANDLE);
        m_active = _isatty(_fileno(stdin)) && GetConsoleMode(m_handle, &m_mode);
        if (m_active)
            SetConsoleMode(m_handle, m_mode & ~DWORD(ENABLE_ECHO_INPUT));
#else
        m_active = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_mode) == 0;
        if (m_active) {
            termios hidden = m_mode;
            hidden.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH also discards unread input typed before echo went off.
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
        }
#endif
    }
    ~HiddenInput()
    {
        if (!m_active)
            return;
#ifdef Q_OS_WIN
        SetConsoleMode(m_handle, m_mode);
#else
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_mode);
#endif
        // The Enter that ended the line was not echoed, so later output would otherwise continue
        // on the prompt's line.
        std::fputs("\n", stderr);
    }
    bool active() const
    {
        return m_active;
    }

private:
    bool m_active = false;
#ifdef Q_OS_WIN
    HANDLE m_handle = nullptr;
    DWORD m_mode = 0;
#else
    termios m_mode{};
#endif
};

} // namespace

QString readPasswordLine(const QString& prompt)
{
    HiddenInput hidden;
    if (hidden.active()) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line += char(c);
    // With CRLF input, "abc\r\n" leaves "abc\r" after the loop; end of input at once gives an
    // empty string, just like an empty line.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line);
}

} // namespace tarn::storetool
