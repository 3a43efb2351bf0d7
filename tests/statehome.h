#ifndef ZELVANE_TESTS_STATEHOME_H
#define ZELVANE_TESTS_STATEHOME_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Points XDG_STATE_HOME and XDG_CONFIG_HOME at a temporary directory for as
// long as it lives, so that the journals of a test's executions and the
// settings of its windows never land in the real ~/.local/state and ~/.config.
// A test that executes or opens a window holds one from its start.
class TempStateHome
{
public:
    TempStateHome()
        : m_state("XDG_STATE_HOME", m_dir.path()), m_config("XDG_CONFIG_HOME", configHome())
    {
    }
    TempStateHome(const TempStateHome &) = delete;
    TempStateHome &operator=(const TempStateHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString journalDir() const { return m_dir.path() + QStringLiteral("/zelvane/journal"); }
    // Removes every journal, for a test that counts them from none.
    void clear() const { QDir(m_dir.path() + QStringLiteral("/zelvane")).removeRecursively(); }
    // What XDG_CONFIG_HOME points at, and the configuration file both programs
    // use there when the working directory holds none.
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }
    QString configFile() const { return configHome() + QStringLiteral("/zelvane/quorlin.cfg"); }

private:
    // Sets one variable and puts back what it was.
    class Variable
    {
    public:
        Variable(const char *name, const QString &value)
            : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
        {
            qputenv(name, QFile::encodeName(value));
        }
        ~Variable()
        {
            if (m_had)
                qputenv(m_name, m_old);
            else
                qunsetenv(m_name);
        }
        Variable(const Variable &) = delete;
        Variable &operator=(const Variable &) = delete;

    private:
        const char *m_name;
        bool m_had;
        QByteArray m_old;
    };

    QTemporaryDir m_dir;
    Variable m_state;
    Variable m_config;
};

#endif
