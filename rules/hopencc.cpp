#include "rules/hopencc.h"

#include <QFile>
#include <QMutex>

#include <opencc.h>

#include <memory>

#include "rules/hcharindex.h"

namespace {

QString &dataDirSetting()
{
    static QString dir;
    return dir;
}

// Names of a batch repeat their words (folders, events, series): a run seen
// before costs a look-up. Beyond this many the memory is not worth it.
const qsizetype kRemembered = 200000;

// Units of the character at `at` that go to OpenCC: 0 for ASCII and a lone
// surrogate, which no dictionary holds (and UTF-8 cannot carry).
qsizetype convertible(const QString &text, qsizetype at)
{
    const char16_t unit = text.at(at).unicode();
    if (unit < 0x80)
        return 0;
    const qsizetype n = HCharIndex::length(text, at);
    return QChar::isSurrogate(unit) && n == 1 ? 0 : n;
}

} // namespace

HOpenCC::HOpenCC(const QString &config) : m_config(config)
{
    const QString name = config + QLatin1String(".json");
    const QString dir = dataDir();
    const QString path = dir.isEmpty() ? name : dir + QLatin1Char('/') + name;
    opencc_t handle = opencc_open(QFile::encodeName(path).constData());
    if (handle != reinterpret_cast<opencc_t>(-1))
        m_handle = handle;
}

HOpenCC *HOpenCC::shared(const QString &config)
{
    static QHash<QString, std::shared_ptr<HOpenCC>> opened; // by folder and configuration
    // The window's thread asks for a converter (a rule's description) while a
    // preview's thread may be converting.
    static QMutex guard;
    const QMutexLocker lock(&guard);
    const QString key = dataDir() + QLatin1Char('\n') + config;
    std::shared_ptr<HOpenCC> &converter = opened[key];
    if (!converter)
        converter = std::make_shared<HOpenCC>(config);
    return converter.get();
}

HOpenCC::~HOpenCC()
{
    if (m_handle)
        opencc_close(m_handle);
}

QString HOpenCC::dataDir()
{
    return dataDirSetting();
}

void HOpenCC::setDataDir(const QString &dir)
{
    dataDirSetting() = dir;
}

QString HOpenCC::convert(const QString &text)
{
    if (!m_handle)
        return text;
    QString out;
    qsizetype done = 0; // text before this is in out
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype n = convertible(text, at);
        if (n == 0) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (n > 0) {
            end += n;
            n = end < text.size() ? convertible(text, end) : 0;
        }
        out += QStringView(text).mid(done, at - done);
        out += convertRun(QStringView(text).mid(at, end - at));
        done = at = end;
    }
    if (done == 0)
        return text;
    out += QStringView(text).mid(done);
    return out;
}

QString HOpenCC::convertRun(QStringView run)
{
    const QString key = run.toString();
    const auto known = m_done.constFind(key);
    if (known != m_done.cend())
        return *known;
    const QByteArray in = run.toUtf8();
    char *converted = opencc_convert_utf8(m_handle, in.constData(), size_t(in.size()));
    // OpenCC gives null, or (size_t)-1 for the buffer variant, when it fails.
    const QString result = converted ? QString::fromUtf8(converted) : key;
    if (converted)
        opencc_convert_utf8_free(converted);
    if (m_done.size() >= kRemembered)
        m_done.clear();
    m_done.insert(key, result);
    return result;
}
