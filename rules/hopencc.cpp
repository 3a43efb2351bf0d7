#include "rules/hopencc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <Config.hpp>
#include <Converter.hpp>

#include <memory>

#include "rules/hcharindex.h"

namespace {

QString &dataDirSetting()
{
    static QString dir;
    return dir;
}

// Every dictionary a configuration names, made an absolute path in `dir`:
// OpenCC looks for a bare name in the working directory first. False when
// one is no plain file name or is not there.
bool dictionariesIn(QJsonValue &value, const QString &dir)
{
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (QJsonValueRef item : array) {
            QJsonValue v = item;
            if (!dictionariesIn(v, dir))
                return false;
            item = v;
        }
        value = array;
    } else if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            QJsonValue v = it.value();
            if (it.key() == QLatin1String("file")) {
                const QString name = v.toString();
                const QString path = dir + QLatin1Char('/') + name;
                if (name.isEmpty() || name.contains(QLatin1Char('/')) ||
                    name.startsWith(QLatin1Char('.')) || !QFileInfo(path).isFile())
                    return false;
                v = path;
            } else if (!dictionariesIn(v, dir)) {
                return false;
            }
            it.value() = v;
        }
        value = object;
    }
    return true;
}

// The configuration `name` of `dir` with its dictionaries in `dir`; empty when
// it cannot be read.
QByteArray configIn(const QString &dir, const QString &name)
{
    QFile file(dir + QLatin1Char('/') + name + QLatin1String(".json"));
    // OpenCC's own are a few hundred bytes.
    const qint64 kMaxBytes = 1 << 20;
    if (!QDir::isAbsolutePath(dir) || name.contains(QLatin1Char('/')) ||
        !QFileInfo(file).isFile() || file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxBytes), &error);
    QJsonValue root = doc.object();
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !dictionariesIn(root, dir))
        return QByteArray();
    return QJsonDocument(root.toObject()).toJson(QJsonDocument::Compact);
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
    const QString dir = dataDir();
    const QByteArray json = configIn(dir, config);
    if (json.isEmpty())
        return;
    try {
        opencc::Config loader;
        m_converter =
            loader.NewFromString(json.toStdString(), QFile::encodeName(dir).toStdString());
    } catch (...) {
        // A dictionary that does not load: the data is missing.
        m_converter.reset();
    }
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

HOpenCC::~HOpenCC() = default;

QString HOpenCC::dataDir()
{
    const QString &chosen = dataDirSetting();
    return chosen.isEmpty() ? QString::fromUtf8(ZELVANE_OPENCC_DATA_DIR) : chosen;
}

void HOpenCC::setDataDir(const QString &dir)
{
    dataDirSetting() = dir;
}

QString HOpenCC::convert(const QString &text)
{
    if (!m_converter)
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
    QString result = key;
    try {
        result = QString::fromStdString(m_converter->Convert(run.toUtf8().toStdString()));
    } catch (...) {
        // The run stays as it is.
    }
    if (m_done.size() >= kRemembered)
        m_done.clear();
    m_done.insert(key, result);
    return result;
}
