#include "engine/chain/hconfigfile.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>
#include <QXmlStreamReader>

#include <memory>
#include <new>

#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulekind.h"
#include "engine/system/hfilesystem.h"

namespace {

// Our own document is four levels deep. Far deeper input is not ours, and the
// DOM frees its nodes recursively, so very deep input would overflow the stack.
constexpr int MaxNesting = 256;

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)

bool nestingWithinLimit(const QString &text)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > MaxNesting)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

bool parseDocument(const QString &text, QDomDocument &doc)
{
    if (!nestingWithinLimit(text))
        return false;
    return bool(doc.setContent(text, QDomDocument::ParseOption::PreserveSpacingOnlyNodes));
}

#else

// Qt before 6.5 drops text nodes made only of white space, so a Before of one
// space would come back empty. Build the tree from the stream reader instead,
// keeping every text.
bool parseDocument(const QString &text, QDomDocument &doc)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    QDomNode current; // null at the document level
    int depth = 0;
    const auto append = [&](const QDomNode &node) {
        if (current.isNull())
            doc.appendChild(node);
        else
            current.appendChild(node);
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > MaxNesting)
                return false;
            QDomElement element = doc.createElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                element.setAttribute(attribute.qualifiedName().toString(),
                                     attribute.value().toString());
            append(element);
            current = element;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            current = current.parentNode();
            if (current.isDocument())
                current.clear();
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // The document itself takes no text; outside the root it is only spacing.
            if (!current.isNull()) {
                const QString value = reader.text().toString();
                if (reader.isCDATA())
                    current.appendChild(doc.createCDATASection(value));
                else
                    current.appendChild(doc.createTextNode(value));
            }
            break;
        case QXmlStreamReader::Comment:
            append(doc.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            append(doc.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                   reader.processingInstructionData().toString()));
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

#endif

// XML cannot hold control characters, U+FFFE, U+FFFF or a lone surrogate, not
// even as references. One of them in a setting would make the whole file
// unreadable at the next start, so it is left out instead.
QString xmlChars(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result += text.at(i);
            result += text.at(++i);
        } else if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                   (c >= 0xE000 && c <= 0xFFFD)) {
            result += text.at(i);
        }
    }
    return result;
}

void keepToXmlChars(QDomNode node)
{
    for (node = node.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isCharacterData()) {
            QDomCharacterData data = node.toCharacterData();
            const QString safe = xmlChars(data.data());
            if (safe.size() != data.length())
                data.setData(safe);
        } else {
            keepToXmlChars(node);
        }
    }
}

} // namespace

HConfigRead HConfigFile::read(const QString &fileName, const HSearchSettings &settings)
{
    HConfigRead result;
    result.settings = settings;
    // A special file (/dev/zero, a FIFO) or a huge one would never end or
    // fill the memory: only a regular file of a settings file's size.
    QByteArray bytes;
    result.unreadable = HFileSystem::readSmallFile(HFileSystem::encodeName(fileName),
                                                   HFileSystem::kSmallFileBytes, &bytes);
    if (!result.unreadable.isEmpty())
        return result;
    QDomDocument doc;
    try {
        // Parse everything before touching any setting, so bad input changes nothing.
        if (!parseDocument(QStringDecoder(QStringDecoder::Utf8).decode(bytes), doc))
            return result;
    } catch (const std::bad_alloc &) {
        result.unreadable = QStringLiteral("内存不足");
        return result;
    }
    const QDomElement cfg = doc.documentElement();
    if (cfg.tagName() != QLatin1String("cfg"))
        return result;

    const QDomElement path = cfg.firstChildElement(QStringLiteral("path"));
    if (!path.isNull())
        result.settings.readXml(path);

    const QDomElement rules = cfg.firstChildElement(QStringLiteral("rules"));
    for (QDomNode node = rules.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() != QLatin1String("rule"))
            continue;
        const QDomElement rule = node.toElement();
        const QDomElement type = rule.firstChildElement(QStringLiteral("RuleType"));
        std::unique_ptr<HBaseRule> created(type.isNull() ? nullptr
                                                         : HRuleKinds::create(type.text()));
        if (!created) {
            ++result.dropped;
            continue;
        }
        created->readXml(rule);
        result.chain.append(std::move(created));
    }
    result.ok = true;
    return result;
}

bool HConfigFile::write(const QString &fileName, const HSearchSettings &settings,
                        const QList<HBaseRule *> &chain)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement cfg = doc.createElement(QStringLiteral("cfg"));
    doc.appendChild(cfg);
    settings.writeXml(cfg);
    QDomElement rules = doc.createElement(QStringLiteral("rules"));
    cfg.appendChild(rules);
    for (HBaseRule *rule : chain) {
        if (rule)
            rule->writeXml(rules);
    }
    keepToXmlChars(cfg);

    // The old file is replaced only once the new one is complete: a failed
    // write (full disk, no permission, a folder in the way) leaves it as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    stream.setGenerateByteOrderMark(false);
    doc.save(stream, 1, QDomNode::EncodingFromDocument);
    stream.flush();
    // Without a commit the temporary file is dropped and the old one stays.
    if (stream.status() != QTextStream::Ok)
        return false;
    return file.commit();
}
