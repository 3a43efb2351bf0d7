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
// ~/.local/state, and XDG_CONFIG_HOME at its folder config/, so that what the
// window remembers neither comes from nor lands in the real ~/.config. A test
// that executes, or makes a window, holds one from its start.
class TempStateHome
{
public:
    TempStateHome()
    {
        set("XDG_STATE_HOME", m_dir.path(), &m_state);
        set("XDG_CONFIG_HOME", configHome(), &m_config);
    }
    ~TempStateHome()
    {
        restore("XDG_STATE_HOME", m_state);
        restore("XDG_CONFIG_HOME", m_config);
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
    // Forgets what windows remembered, for a test that starts from the defaults.
    void clearConfig() const { QDir(configHome()).removeRecursively(); }

private:
    struct Old
    {
        bool had = false;
        QByteArray value;
    };
    static void set(const char *name, const QString &path, Old *old)
    {
        old->had = qEnvironmentVariableIsSet(name);
        old->value = qgetenv(name);
        qputenv(name, QFile::encodeName(path));
    }
    static void restore(const char *name, const Old &old)
    {
        if (old.had)
            qputenv(name, old.value);
        else
            qunsetenv(name);
    }

    QTemporaryDir m_dir;
    Old m_state;
    Old m_config;
};

#endif
