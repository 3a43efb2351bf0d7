/*
 * Turns journal steps into the lines of a journal and turns step fields back into steps. header
 * writes the whole opening text in one pass, with appendStep and appendBirth laying out each step;
 * readStep undoes that layout, taking fields already split at spaces. The split can come before
 * any decoding because appendEncoded escapes spaces and newlines inside names. Nothing here keeps
 * state between calls, and a function that reports failure may leave its output partly filled.
 */
#include "engine/journal/hjournalcodec.h"

namespace {

bool isPlain(uchar c)
{
    // Taken as uchar so that bytes from 0x80 up, as in UTF-8 names, compare as large values and
    // get escaped, not as negative ones.
    return c > 0x20 && c < 0x7f && c != '%';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "-" for none, else seconds (negative before 1970) '.' nine digits of nanoseconds.
bool toBirth(const QByteArray &field, HEntryStamp *stamp)
{
    stamp->hasBirth = false;
    if (field == "-")
        return true;
    const qsizetype dot = field.indexOf('.');
    const QByteArray nanos = field.mid(dot + 1);
    QByteArray seconds = field.left(dot);
    const bool negative = seconds.startsWith('-');
    if (negative)
        seconds.remove(0, 1);
    // At most 18 digits keeps the value inside a qint64, so toLongLong below needs no overflow
    // check.
    if (dot < 0 || nanos.size() != 9 || seconds.isEmpty() || seconds.size() > 18)
        return false;
    // Only one minus sign was removed above, so "--5.000000000" fails here.
    for (const char c : seconds + nanos) {
        if (c < '0' || c > '9')
            return false;
    }
    stamp->hasBirth = true;
    // The sign belongs to the seconds alone: "-5.250000000" gives -5 seconds and 250000000
    // nanoseconds.
    stamp->birthSeconds = (negative ? -1 : 1) * seconds.toLongLong();
    stamp->birthNanoseconds = quint32(nanos.toUInt());
    return stamp->birthNanoseconds < 1000000000u;
}

void appendBirth(QByteArray &out, const HEntryStamp &stamp)
{
    if (!stamp.hasBirth) {
        out += '-';
        return;
    }
    HJournalCodec::appendNumber(out, stamp.birthSeconds);
    out += '.';
    // Padded because toBirth insists on nine digits: 5000000 is written as "005000000".
    HJournalCodec::appendNumber(out, stamp.birthNanoseconds, 9);
}

void appendStep(QByteArray &text, const HJournalStep &step)
{
    using namespace HJournalCodec;
    // The field order here must match the indexes readStep uses.
    text += step.isDir ? "step d " : "step f ";
    appendNumber(text, step.stamp.device);
    text += ' ';
    appendNumber(text, step.stamp.inode);
    text += ' ';
    appendNumber(text, step.stamp.type);
    text += ' ';
    appendBirth(text, step.stamp);
    text += ' ';
    appendEncoded(text, step.from);
    text += ' ';
    appendEncoded(text, step.to);
    text += ' ';
    if (step.temp.isEmpty())
        text += '-';
    else
        appendEncoded(text, step.temp);
    text += '\n';
}

} // namespace

void HJournalCodec::appendEncoded(QByteArray &out, const QByteArray &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    if (bytes == "-") {
        out += "%2D"; // "-" alone stands for no name
        return;
    }
    // Written through a pointer into room for the worst case: the journal of
    // a large execution holds hundreds of thousands of names.
    const qsizetype at = out.size();
    out.resize(at + 3 * bytes.size());
    char *to = out.data() + at;
    for (const char ch : bytes) {
        const uchar c = uchar(ch);
        if (isPlain(c)) {
            *to++ = ch;
        } else {
            *to++ = '%';
            *to++ = hex[c >> 4];
            *to++ = hex[c & 15];
        }
    }
    // Drops the room not used: "a b" gets nine bytes, fills five with "a%20b", and loses the last
    // four.
    out.truncate(to - out.constData());
}

bool HJournalCodec::decode(const QByteArray &field, QByteArray *out)
{
    out->clear();
    out->reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c != '%') {
            if (!isPlain(uchar(c)))
                return false;
            *out += c;
            continue;
        }
        // Both hex digits must lie inside the field; "%4" ends too early and is refused.
        if (i + 2 >= field.size())
            return false;
        const int high = hexValue(field.at(i + 1));
        const int low = hexValue(field.at(i + 2));
        if (high < 0 || low < 0)
            return false;
        *out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

bool HJournalCodec::isName(const QByteArray &name)
{
    // Must be asked of decoded bytes, since "%2F" and "%00" turn into a slash and a NUL only then.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

bool HJournalCodec::components(const QByteArray &path, QList<QByteArray> *parts)
{
    parts->clear();
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    const QList<QByteArray> all = path.split('/');
    for (const QByteArray &part : all) {
        // "/a//b/" yields just "a" and "b", and "/" yields no components at all.
        if (part.isEmpty())
            continue;
        if (part == "." || part == "..")
            return false;
        parts->append(part);
    }
    return true;
}

bool HJournalCodec::toNumber(const QByteArray &field, quint64 *value)
{
    // The largest quint64 has 20 digits; a 20-digit number above it is caught by ok.
    if (field.isEmpty() || field.size() > 20)
        return false;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return false;
    }
    bool ok = false;
    *value = field.toULongLong(&ok, 10);
    return ok;
}

QByteArray HJournalCodec::header(const QDateTime &time, const QByteArray &top,
                                 const std::vector<HJournalStep> &steps)
{
    QByteArray text;
    text.reserve(qsizetype(steps.size()) * 80 + 256);
    text += kMagic;
    text += "\ntime ";
    text += time.toString(Qt::ISODateWithMs).toLatin1();
    text += "\ntop ";
    appendEncoded(text, top);
    text += '\n';
    const QByteArray *lastDir = nullptr;
    for (const HJournalStep &step : steps) {
        // Compares with the previous step only, so directories A, B, A give three "dir" lines and
        // the order of the steps is kept.
        if (!lastDir || *lastDir != step.dir) {
            text += "dir ";
            appendEncoded(text, step.dir);
            text += '\n';
            lastDir = &step.dir;
        }
        appendStep(text, step);
    }
    text += "begin ";
    // The reader refuses the journal unless this count equals the steps it has read.
    text += QByteArray::number(qsizetype(steps.size()));
    text += '\n';
    return text;
}

QString HJournalCodec::readStep(const QList<QByteArray> &fields, bool withBirth, HJournalStep *step)
{
    // The count includes the leading word, hence the minus one; passing this check makes every
    // index below valid.
    if (fields.size() - 1 != (withBirth ? 8 : 7))
        return QStringLiteral("改名步骤的字段个数不对");
    const QByteArray *field = fields.constData() + 1;
    quint64 type = 0;
    // type is read as 64 bits and bounded before it is narrowed, so an oversized value is refused,
    // not cut short.
    if ((field[0] != "f" && field[0] != "d") || !toNumber(field[1], &step->stamp.device) ||
        !toNumber(field[2], &step->stamp.inode) || !toNumber(field[3], &type) ||
        type > 0xffffffffu || (withBirth && !toBirth(field[4], &step->stamp)))
        return QStringLiteral("改名步骤的条目标识无效");
    step->isDir = field[0] == "d";
    step->stamp.type = quint32(type);
    const QByteArray *names = field + (withBirth ? 5 : 4);
    // Tested on the raw field, because a temporary name that really is "-" arrives as "%2D".
    const bool hasTemp = names[2] != "-";
    if (!decode(names[0], &step->from) || !decode(names[1], &step->to) ||
        (hasTemp && !decode(names[2], &step->temp)))
        return QStringLiteral("名称的编码无效");
    if (!isName(step->from) || !isName(step->to) || (hasTemp && !isName(step->temp)))
        return QStringLiteral("名称无效：不能为空、. 或 ..，不能含有 /");
    // Without a temporary name temp is empty and cannot equal from or to, which isName has shown
    // to be non-empty.
    if (step->from == step->to || step->temp == step->from || step->temp == step->to)
        return QStringLiteral("改名步骤的名称重复");
    return QString();
}
