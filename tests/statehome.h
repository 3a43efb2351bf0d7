#ifndef ZELVANE_TESTS_STATEHOME_H
#define ZELVANE_TESTS_STATEHOME_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Points XDG_STATE_HOME at a temporary directory for as long as it lives, so
// that the journals of a test's executions never land in the real
// ~/.local/state. A test that executes holds one from its start.
class TempStateHome
{
public:
    TempStateHome()
        : m_had(qEnvironmentVariableIsSet("XDG_STATE_HOME")), m_old(qgetenv("XDG_STATE_HOME"))
    {
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.path()));
    }
    ~TempStateHome()
    {
        if (m_had)
            qputenv("XDG_STATE_HOME", m_old);
        else
            qunsetenv("XDG_STATE_HOME");
    }
    TempStateHome(const TempStateHome &) = delete;
    TempStateHome &operator=(const TempStateHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString journalDir() const { return m_dir.path() + QStringLiteral("/zelvane/journal"); }
    // Removes every journal, for a test that counts them from none.
    void clear() const { QDir(m_dir.path() + QStringLiteral("/zelvane")).removeRecursively(); }

private:
    QTemporaryDir m_dir;
    bool m_had;
    QByteArray m_old;
};

#endif
