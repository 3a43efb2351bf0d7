#ifndef ZELVANE_RULES_HOPENCC_H
#define ZELVANE_RULES_HOPENCC_H

#include <QHash>
#include <QString>

// One OpenCC converter (Simplified and Traditional Chinese by words), opened
// from one of OpenCC's configurations ("s2t", "tw2sp", ...). Opening reads the
// dictionaries (some 50 ms), so the rules share one converter per configuration
// (shared()), opened when a rule first needs it.
class HOpenCC
{
public:
    explicit HOpenCC(const QString &config);
    ~HOpenCC();
    HOpenCC(const HOpenCC &) = delete;
    HOpenCC &operator=(const HOpenCC &) = delete;

    // False when the configuration or a dictionary it names cannot be read.
    bool isOpen() const { return m_handle != nullptr; }
    QString config() const { return m_config; }

    // The text converted; ASCII and lone surrogates pass untouched (no dictionary
    // holds them), and the same run of other characters is converted once.
    QString convert(const QString &text);

    // The converter of `config` from dataDir(), opened on first use and kept for
    // the rest of the process.
    static HOpenCC *shared(const QString &config);

    // The folder of OpenCC's configurations: empty for OpenCC's own. Tests set
    // another to see what a missing one does.
    static QString dataDir();
    static void setDataDir(const QString &dir);

private:
    QString convertRun(QStringView run);

    QString m_config;
    void *m_handle = nullptr;
    QHash<QString, QString> m_done; // run -> converted, while it stays small
};

#endif
