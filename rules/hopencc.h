#ifndef ZELVANE_RULES_HOPENCC_H
#define ZELVANE_RULES_HOPENCC_H

#include <QHash>
#include <QString>

#include <memory>

namespace opencc {
class Converter;
}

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
    bool isOpen() const { return m_converter != nullptr; }
    QString config() const { return m_config; }

    // The text converted; ASCII and lone surrogates pass untouched (no dictionary
    // holds them), and the same run of other characters is converted once.
    QString convert(const QString &text);

    // The converter of `config` from dataDir(), opened on first use and kept for
    // the rest of the process.
    static HOpenCC *shared(const QString &config);

    // The folder of OpenCC's configurations and dictionaries, the system's
    // unless a test sets another to see what a missing one does (empty: the
    // system's again). Nothing is
    // read from anywhere else: OpenCC itself would look in the working
    // directory first.
    static QString dataDir();
    static void setDataDir(const QString &dir);

private:
    QString convertRun(QStringView run);

    QString m_config;
    std::shared_ptr<opencc::Converter> m_converter;
    QHash<QString, QString> m_done; // run -> converted, while it stays small
};

#endif
