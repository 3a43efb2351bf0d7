// The Convert Text rule: Chinese by words both ways, pinyin by words, widths,
// accents and the composed form, with the data it needs present and missing.
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "engine/chain/hrulekind.h"
#include "engine/record/hrenameinfo.h"
#include "rules/hconverttextrule.h"
#include "rules/hopencc.h"
#include "rules/hpinyintable.h"

namespace {

// A rule read from "Name=value" fields, as a configuration file gives them.
std::unique_ptr<HConvertTextRule> ruleFrom(const QStringList &fields)
{
    // Builds the XML element in memory instead of parsing text, so a value made of a single space,
    // such as "Separator= ", reaches the rule intact; a parser may drop a text node that holds
    // only white space.
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("rule"));
    for (const QString &field : fields) {
        // Splits at the first '=' only, so a value may hold further ones, and "Separator=" gives
        // an empty value. Each field needs its '=': without one, indexOf() returns -1 and both
        // left() and mid() take the whole string.
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        QDomElement child = doc.createElement(field.left(eq));
        child.appendChild(doc.createTextNode(field.mid(eq + 1)));
        element.appendChild(child);
    }
    // A setting that is not in the list has no element at all, so the rule keeps its own default
    // for it. Tests lean on this: an empty list gives the rule that storedFields() writes out.
    auto rule = std::make_unique<HConvertTextRule>();
    rule->readXml(element);
    return rule;
}

// What the rule makes of a file name, or of a directory's path for an input
// beginning with '/'; the note follows after " | " when the rule left one.
QString renamed(HConvertTextRule &rule, const QString &input)
{
    // The rule works on a pointer to this local, so everything needed from the output is copied
    // into a string before the function returns.
    HRenameInfo info;
    // A directory is told from a file by its empty old name, with its whole path in the path
    // field. A file gets the fixed path "/sub", which the rule is expected to leave alone.
    const bool isDir = input.startsWith(QLatin1Char('/'));
    info.setOldPath(isDir ? input : QStringLiteral("/sub"));
    info.setOldName(isDir ? QString() : input);
    // The rule reads what the step before it made.
    info.setNewPath(info.oldPath());
    info.setNewName(info.oldName());
    const HRuleOutput ran = rule.process({&info});
    // One input must give exactly one output. The text returned otherwise matches no expected
    // value, so a dropped or doubled entry fails the comparison that the caller makes.
    if (ran.pointers().size() != 1)
        return QStringLiteral("no result");
    const HRenameInfo *out = ran.pointers().first();
    QString result = isDir ? out->newPath() : out->newName();
    // A rule that touched a file's directory would go unnoticed if only the name were compared.
    // Putting the path into the result makes that comparison fail and shows the wrong path in its
    // message.
    if (!isDir && out->newPath() != out->oldPath())
        result = QStringLiteral("path changed: ") + out->newPath();
    if (!out->note().isEmpty())
        result += QStringLiteral(" | ") + out->note();
    return result;
}

// The column names must match the QFETCH() and QTEST() names in the test functions, and the
// columns must exist before the first newRow(). Data functions with other columns, such as
// pinyinWords_data(), declare their own.
void addColumns()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
}

// The table the build made, found where the rule looks by default.
QString builtTable()
{
    // Setting an empty list goes back to the default places, and this stays in force after the
    // call. A test that wants its own search paths must therefore set them after calling
    // builtTable().
    HPinyinTable::setSearchPaths({});
    for (const QString &path : HPinyinTable::searchPaths()) {
        if (QFile::exists(path))
            return path;
    }
    // An empty string means that no default place has the file; callers check for it first, so a
    // failed build step is reported as such and not as a wrong reading.
    return QString();
}

// `table` with its header completed by the count of lines below it and their
// SHA-256, as the build writes it.
QByteArray sealed(const QByteArray &table)
{
    // The first line must end in '\n', since that is where the header is cut. For "zelvane-pinyin
    // 1\n着\tzhao2\n" the newline is at 16, so end is 17 and the body is the single line after it.
    const qsizetype end = table.indexOf('\n') + 1;
    const QByteArray body = table.mid(end);
    // Lines are counted by their '\n', so a last line without one would not be counted. The
    // example above gets the header "zelvane-pinyin 1 1 " followed by 64 hex digits, and its body
    // goes out byte for byte as it was hashed.
    return table.left(end - 1) + ' ' + QByteArray::number(body.count('\n')) + ' ' +
           QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n' + body;
}

// Replaces what the file held. It is flushed and closed when `f` goes out of scope, so the caller
// can read it back at once; a failed open or a short write gives false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Tests the Convert Text rule from its stored fields to the new name, its description and its
// report of missing data, and the pinyin table's loading and matching directly. Most tests come in
// pairs: a _data slot fills rows and the slot of the same name runs once for each. The pinyin
// search paths and the OpenCC folder are static settings shared by the whole process, so init()
// and cleanup() put them back around each run. Qt Test runs the slots in the order declared here,
// which the OpenCC folder test depends on.
class TestConvertText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // First: a converter, once open, stays open for the process.
    void openccDataOnlyFromItsFolder_data();
    // Must stay ahead of chinese(), whose rows open the same t2s conversion from the default
    // folder. With that converter already open, the files in the working directory might not be
    // looked for at all, and the test would prove nothing.
    void openccDataOnlyFromItsFolder();
    void chinese_data();
    void chinese();
    void pinyinWords_data();
    void pinyinWords();
    void pinyinAccuracy();
    void pinyinSettings_data();
    void pinyinSettings();
    void width_data();
    void width();
    void widthRoundTrip();
    void unicodeForms_data();
    void unicodeForms();
    void description_data();
    void description();
    void storedFields();
    void missingPinyinTable();
    void missingOpenCCConfig();
    void tableFileChecked();
    void tableColumns_data();
    void tableColumns();
    void tableDamaged_data();
    void tableDamaged();
};

// Qt Test calls this before every test function and again before every data row. Empty values
// select the default places for the pinyin table and the OpenCC files.
void TestConvertText::init()
{
    HPinyinTable::setSearchPaths({});
    HOpenCC::setDataDir(QString());
}

// Runs after a failed test too. The tests for missing data leave paths into a temporary directory
// that is deleted when they return, and these must not reach the next test.
void TestConvertText::cleanup()
{
    init();
}

void TestConvertText::chinese_data()
{
    addColumns();
    const auto row = [](const char *name, int action, int variant, const QString &input,
                        const QString &expected) {
        // HandleSuffix is fixed at 0 here, so text after the last dot is outside the conversion in
        // all rows made by this lambda. The two suffix rows at the end are therefore written out
        // in full.
        QTest::newRow(name) << QStringList{QStringLiteral("Action=%1").arg(action),
                                           QStringLiteral("Variant=%1").arg(variant),
                                           QStringLiteral("HandleSuffix=0")}
                            << input << expected;
    };
    // What OpenCC's own converter (opencc -c s2t ...) gives for the same words.
    row("s2t: 发 of 头发 is 髮, not 發", 1, 0, "头发", "頭髮");
    row("s2t: 后 of 皇后 stays, not 後", 1, 0, "皇后", "皇后");
    row("s2t: 后 of 后来 is 後", 1, 0, "后来", "後來");
    row("s2t: no Taiwan words in the standard", 1, 0, "软件", "軟件");
    row("s2t: the standard's 麪 and 裏", 1, 0, "面条里面", "麪條裏面");
    row("s2t: the standard's 臺", 1, 0, "台湾", "臺灣");
    row("s2tw: Taiwan's 麵 and 裡", 1, 1, "面条里面", "麵條裡面");
    row("s2tw: Taiwan characters but no Taiwan words", 1, 1, "软件", "軟件");
    // The three variants part on this word and on 面条里面: Variant 1 changes only which characters
    // are used (軟件), while Variant 2 also replaces the word itself (軟體).
    row("s2twp: 软件 is 軟體 in Taiwan words", 1, 2, "软件", "軟體");
    row("s2twp: more Taiwan words", 1, 2, "鼠标打印机信息", "滑鼠印表機資訊");
    row("s2twp: 头发 and 皇后 as everywhere", 1, 2, "头发皇后", "頭髮皇后");
    row("s2hk: Hong Kong's 台", 1, 3, "台湾面条", "台灣麪條");
    row("t2s: back to 头发", 2, 0, "頭髮", "头发");
    row("t2s: 皇后 stays", 2, 0, "皇后", "皇后");
    row("t2s: 軟體 is only converted by characters", 2, 0, "軟體", "软体");
    row("tw2s: Taiwan's 裡", 2, 1, "裡面", "里面");
    // The way back needs the same variant: with Variant 2 軟體 becomes the mainland word 软件, while
    // the row above with Variant 0 gives 软体, character by character.
    row("tw2sp: 軟體 back to 软件", 2, 2, "軟體滑鼠資訊", "软件鼠标信息");
    row("hk2s: Hong Kong's 台灣", 2, 3, "台灣頭髮", "台湾头发");
    row("mixed name: only the Chinese changes", 1, 0, "IMG_头发2024 (1).jpg",
        "IMG_頭髮2024 (1).jpg");
    row("Latin letters with accents stay", 1, 0, "Café头发", "Café頭髮");
    row("an emoji beside the words", 1, 0, "😀头发😀", "😀頭髮😀");
    // An unpaired surrogate has no valid UTF-8 form, and OpenCC takes UTF-8, so the text cannot go
    // through as one piece. It also parts the word: 发 no longer stands next to 头 and becomes 發,
    // where the unbroken 头发 gives 髮.
    row("a lone surrogate stays where it was", 1, 0,
        QStringLiteral("头") + QChar(0xD800) + QStringLiteral("发"),
        QStringLiteral("頭") + QChar(0xD800) + QStringLiteral("發"));
    row("a directory's name", 1, 0, "/头发", "/頭髮");
    // The variants run from 0 to 3, so 4 and -1 are the nearest values outside on each side. The
    // expected text has no " | " part, which means that the rule must also leave no note.
    row("unknown Variant changes nothing", 1, 4, "头发", "头发");
    row("negative Variant changes nothing", 2, -1, "頭髮", "頭髮");

    // Both names have 头发 on either side of the dot, so the row shows exactly which half was
    // converted. A rule without the field converts the suffix as well, since its stored default is
    // 1.
    QTest::newRow("suffix left alone by default in the form")
        << QStringList{"Action=1", "HandleSuffix=0"} << "头发.头发"
        << "頭髮.头发";
    QTest::newRow("suffix converted with HandleSuffix")
        << QStringList{"Action=1", "HandleSuffix=1"} << "头发.头发"
        << "頭髮.頭髮";
}

void TestConvertText::chinese()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, input);
    const auto rule = ruleFrom(fields);
    QTEST(renamed(*rule, input), "expected");
}

void TestConvertText::pinyinWords_data()
{
    // Words whose characters have several readings: a reading per character
    // would get them wrong.
    QTest::addColumn<QString>("word");
    // The next three columns are the results for Tone 0, 1 and 2, in that order; pinyinWords()
    // picks them by that number.
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("numbers");
    QTest::newRow("银行: háng, not xíng") << "银行"
                                          << "yinhang"
                                          << "yínháng"
                                          << "yin2hang2";
    QTest::newRow("重庆: chóng, not zhòng") << "重庆"
                                            << "chongqing"
                                            << "chóngqìng"
                                            << "chong2qing4";
    QTest::newRow("长度: cháng") << "长度"
                                 << "changdu"
                                 << "chángdù"
                                 << "chang2du4";
    QTest::newRow("长大: zhǎng") << "长大"
                                 << "zhangda"
                                 << "zhǎngdà"
                                 << "zhang3da4";
    QTest::newRow("音乐: yuè") << "音乐"
                               << "yinyue"
                               << "yīnyuè"
                               << "yin1yue4";
    QTest::newRow("快乐: lè") << "快乐"
                              << "kuaile"
                              << "kuàilè"
                              << "kuai4le4";
    QTest::newRow("会计: kuài") << "会计"
                                << "kuaiji"
                                << "kuàijì"
                                << "kuai4ji4";
    QTest::newRow("重要: zhòng") << "重要"
                                 << "zhongyao"
                                 << "zhòngyào"
                                 << "zhong4yao4";
    QTest::newRow("重复: chóng") << "重复"
                                 << "chongfu"
                                 << "chóngfù"
                                 << "chong2fu4";
    QTest::newRow("头发: fà") << "头发"
                              << "toufa"
                              << "tóufà"
                              << "tou2fa4";
    QTest::newRow("发现: fā") << "发现"
                              << "faxian"
                              << "fāxiàn"
                              << "fa1xian4";
    // A neutral syllable has no mark in the marks column and the digit 5 in the numbers column, so
    // 觉得 is juéde and jue2de5.
    QTest::newRow("觉得: jué, neutral de") << "觉得"
                                           << "juede"
                                           << "juéde"
                                           << "jue2de5";
    QTest::newRow("睡觉: jiào") << "睡觉"
                                << "shuijiao"
                                << "shuìjiào"
                                << "shui4jiao4";
    QTest::newRow("便宜: pián") << "便宜"
                                << "pianyi"
                                << "piányí"
                                << "pian2yi2";
    QTest::newRow("方便: biàn") << "方便"
                                << "fangbian"
                                << "fāngbiàn"
                                << "fang1bian4";
    // Without marks ü is written v, which keeps lv apart from lu in plain letters. With marks the
    // vowel and its tone are one letter, ǜ, so the v must not show up there.
    QTest::newRow("绿色: ü as v, or with its mark") << "绿色"
                                                    << "lvse"
                                                    << "lǜsè"
                                                    << "lv4se4";
    // No apostrophe goes before a syllable that begins with a vowel: 女儿 is nǚér, and 六安 further
    // down is plain "luan", which looks like one syllable. Only the Separator setting shows where
    // syllables meet.
    QTest::newRow("女儿: a third tone on ü") << "女儿"
                                             << "nver"
                                             << "nǚér"
                                             << "nv3er2";
    // The reading must be tried at each position and take the word when one starts there: 我 gives
    // wo3, 长大 gives zhang3 da4 as a unit, and 了 gives le5.
    QTest::newRow("长大 read as a word inside a sentence") << "我长大了"
                                                           << "wozhangdale"
                                                           << "wǒzhǎngdàle"
                                                           << "wo3zhang3da4le5";
    QTest::newRow("traditional characters read too") << "銀行"
                                                     << "yinhang"
                                                     << "yínháng"
                                                     << "yin2hang2";
    // This character takes two UTF-16 units in a QString. A reading that moved on by one unit
    // would leave half of a surrogate pair in the name.
    QTest::newRow("a character outside the basic plane") << "𠀀"
                                                         << "he"
                                                         << "hē"
                                                         << "he1";

    // Fills the four columns of this function in the order word, plain, marks, numbers; it is not
    // the lambda of the same name used with addColumns().
    const auto row = [](const char *name, const QString &word, const QString &plain,
                        const QString &marks, const QString &numbers) {
        QTest::newRow(name) << word << plain << marks << numbers;
    };
    // A lone character reads as Unihan's kMandarin, not the npm data's first reading.
    row("着 alone: zhe, not zháo", "着", "zhe", "zhe", "zhe5");
    row("朝 alone: cháo, not zhāo", "朝", "chao", "cháo", "chao2");
    // With no entry for the pair, each character falls back to its own customary reading: 看 gives
    // kan4 and 着 gives zhe5. 着急 below shows the opposite case, where the word's entry overrides
    // zhe5 with zhao2.
    row("看着: zhe after a verb, in no word of the data", "看着", "kanzhe", "kànzhe", "kan4zhe5");
    row("〇 has no kMandarin: the npm data's líng", "二〇二四", "erlingersi", "èrlíngèrsì",
        "er4ling2er4si4");
    row("行人: xíng, the word's own reading", "行人", "xingren", "xíngrén", "xing2ren2");
    row("帧: zhēn in every word (统读), where kMandarin says zhèng", "帧", "zhen", "zhēn", "zhen1");
    // The 1985 审音表 reads 片 piàn; piān only before 儿.
    row("照片: piàn, not piān", "照片", "zhaopian", "zhàopiàn", "zhao4pian4");
    row("相片: piàn", "相片", "xiangpian", "xiàngpiàn", "xiang4pian4");
    row("影片: piàn", "影片", "yingpian", "yǐngpiàn", "ying3pian4");
    row("动画片: piàn", "动画片", "donghuapian", "dònghuàpiàn", "dong4hua4pian4");
    // 儿 is expected as er5 here but as er2 in 女儿 above, so one fixed reading for the character
    // could not satisfy both rows.
    row("片儿 keeps piān", "片儿", "pianer", "piāner", "pian1er5");
    // The correction list: words the data lacks that their characters' customary
    // readings would get wrong.
    row("弹琴: tán, not the bullet's dàn", "弹琴", "tanqin", "tánqín", "tan2qin2");
    row("弹奏: tán", "弹奏", "tanzou", "tánzòu", "tan2zou4");
    row("弹簧: tán", "弹簧", "tanhuang", "tánhuáng", "tan2huang2");
    row("弹钢琴: tán before a word the data knows", "弹钢琴", "tangangqin", "tángāngqín",
        "tan2gang1qin2");
    row("弹吉他: tán", "弹吉他", "tanjita", "tánjítā", "tan2ji2ta1");
    row("行长: háng", "行长", "hangzhang", "hángzhǎng", "hang2zhang3");
    row("排行榜: háng", "排行榜", "paihangbang", "páihángbǎng", "pai2hang2bang3");
    row("着急: zháo", "着急", "zhaoji", "zháojí", "zhao2ji2");
    row("着火: zháo", "着火", "zhaohuo", "zháohuǒ", "zhao2huo3");
    row("着陆: zhuó", "着陆", "zhuolu", "zhuólù", "zhuo2lu4");
    row("着想: zhuó", "着想", "zhuoxiang", "zhuóxiǎng", "zhuo2xiang3");
    row("朝鲜: cháo, and xiǎn, not xiān", "朝鲜", "chaoxian", "cháoxiǎn", "chao2xian3");
    row("蚌埠: bèng", "蚌埠", "bengbu", "bèngbù", "beng4bu4");
    row("六安: lù", "六安", "luan", "lùān", "lu4an1");
    row("乐清: yuè", "乐清", "yueqing", "yuèqīng", "yue4qing1");
    row("朝阳区: cháo", "朝阳区", "chaoyangqu", "cháoyángqū", "chao2yang2qu1");
    row("尉迟: yù", "尉迟恭", "yuchigong", "yùchígōng", "yu4chi2gong1");
    row("还款: huán", "还款", "huankuan", "huánkuǎn", "huan2kuan3");
    row("水浒传: zhuàn", "水浒传", "shuihuzhuan", "shuǐhǔzhuàn", "shui3hu3zhuan4");
    row("盛饭: chéng", "盛饭", "chengfan", "chéngfàn", "cheng2fan4");
    row("停泊: bó", "停泊", "tingbo", "tíngbó", "ting2bo2");
    // Corrections must be found under the traditional spelling as well; the expected readings are
    // the same as for 弹琴 and 着急.
    row("a correction in traditional characters: 彈琴", "彈琴", "tanqin", "tánqín", "tan2qin2");
    row("a correction in traditional characters: 著急", "著急", "zhaoji", "zháojí", "zhao2ji2");
}

void TestConvertText::pinyinWords()
{
    QFETCH(QString, word);
    QFETCH(QString, plain);
    QFETCH(QString, marks);
    QFETCH(QString, numbers);
    // The index is the value of the Tone field, so the order here must stay plain, marks, numbers.
    const QString byTone[] = {plain, marks, numbers};
    for (int tone = 0; tone < 3; ++tone) {
        const auto rule = ruleFrom({"Action=3", QStringLiteral("Tone=%1").arg(tone)});
        // QCOMPARE returns from the test at the first difference, so a wrong plain reading hides
        // the results for the other two tones of that word.
        QCOMPARE(renamed(*rule, word), byTone[tone]);
    }
}

void TestConvertText::pinyinAccuracy()
{
    // Common words and names with their readings written by hand, many with
    // characters of several readings: the share the rule reads right, tones
    // aside as the rule writes by default.
    QFile list(QFINDTESTDATA("data/pinyin-words.tsv"));
    // QFINDTESTDATA gives an empty name when the list cannot be found, and opening that fails
    // here. The file is read without text mode, so a '\r' before the line end would stay in the
    // second column and spoil the comparison.
    QVERIFY(list.open(QIODevice::ReadOnly));
    // These settings bring the output into the form of the list's second column: toned syllables
    // with a space between, as in "yin2 hang2". HandleSuffix=1 makes the rule read the whole entry
    // even if it holds a dot.
    const auto rule = ruleFrom({"Action=3", "Tone=2", "Separator= ", "HandleSuffix=1"});
    // Takes its own copy, because remove() changes the string in place. "zhang3 da4" becomes
    // "zhang da", with the spaces kept so that syllable borders still count.
    const auto toneless = [](QString s) {
        return s.remove(QRegularExpression(QStringLiteral("[1-5]")));
    };
    int words = 0;
    int withTones = 0;
    QStringList misses;
    const QStringList lines = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList columns = line.split(QLatin1Char('\t'));
        // A line with a missing or extra tab ends the test and is shown, since skipping it would
        // quietly change the share being measured.
        QVERIFY2(columns.size() == 2, qPrintable(line));
        ++words;
        const QString read = renamed(*rule, columns.at(0));
        // There are three outcomes: an exact match counts for both figures, a difference in tones
        // alone counts as right but not in withTones, and different letters go to the misses. For
        // 长大, "zhang2 da4" would still be right while "chang2 da4" would be a miss.
        if (read == columns.at(1))
            ++withTones;
        else if (toneless(read) != toneless(columns.at(1)))
            misses << columns.at(0) + QLatin1Char(' ') + read;
    }
    // Keeps a shortened list from passing on a handful of easy words, and rules out a division by
    // zero in the percentages below.
    QVERIFY(words >= 300);
    const int right = words - int(misses.size());
    qInfo("pinyin: %d of %d words read right (%.1f %%), %d with their tones (%.1f %%); missed: %s",
          right, words, 100.0 * right / words, withTones, 100.0 * withTones / words,
          qPrintable(misses.join(QLatin1String(", "))));
    // Whole numbers avoid rounding at the limit. With 300 words the right side is 29400, so 294
    // right ones pass and 293, giving 29300, fail. Tones do not enter into it.
    QVERIFY2(right * 100 >= words * 98, "under 98 % of the words read right");
}

void TestConvertText::pinyinSettings_data()
{
    addColumns();
    const auto row = [](const char *name, const QStringList &settings, const QString &input,
                        const QString &expected) {
        QTest::newRow(name) << QStringList{"Action=3"} + settings << input << expected;
    };
    row("the issue's example", {"HandleSuffix=0"}, "IMG_银行2024.jpg", "IMG_yinhang2024.jpg");
    // The separator goes between two syllables that touch, whether or not a word ends there: 银行重庆
    // below becomes yin-hang-chong-qing. Here the A stands between them and gets no dash on either
    // side.
    row("separator between syllables only", {"Separator=-"}, "银行A重庆", "yin-hangAchong-qing");
    row("separator: a space between words stays one", {"Separator=_"}, "银行 重庆",
        "yin_hang chong_qing");
    row("separator of several characters", {"Separator=' "}, "重庆", "chong' qing");
    row("separator between words that meet", {"Separator=-"}, "银行重庆", "yin-hang-chong-qing");
    row("capitalised, no tone", {"LetterCase=1"}, "银行", "YinHang");
    row("capitalised with marks", {"LetterCase=1", "Tone=1"}, "银行", "YínHáng");
    row("capitalised with numbers", {"LetterCase=1", "Tone=2"}, "长大", "Zhang3Da4");
    row("upper, no tone", {"LetterCase=2"}, "重庆", "CHONGQING");
    row("upper with marks", {"LetterCase=2", "Tone=1"}, "绿色", "LǛSÈ");
    row("upper with numbers", {"LetterCase=2", "Tone=2"}, "女儿", "NV3ER2");
    row("capitalised and separated", {"LetterCase=1", "Separator= "}, "会计", "Kuai Ji");
    row("initials", {"Initials=1"}, "银行", "yh");
    // An initial is the first letter only, not the whole opening consonant: chong gives c and
    // zhang gives z. Tone=2 adds no digit, because the rest of the syllable is gone.
    row("initials ignore the tone", {"Initials=1", "Tone=2"}, "重庆", "cq");
    row("initials upper", {"Initials=1", "LetterCase=2"}, "长大", "ZD");
    // With one letter left of each syllable, capitalised and upper case give the same text, so
    // this row and the one before expect the same result.
    row("initials capitalised", {"Initials=1", "LetterCase=1"}, "长大", "ZD");
    row("initials separated", {"Initials=1", "Separator=."}, "快乐", "k.l");
    row("initials in a mixed name", {"Initials=1", "HandleSuffix=0"}, "IMG_银行2024.jpg",
        "IMG_yh2024.jpg");
    row("letters around stay as they are", {}, "Café音乐ABC", "CaféyinyueABC");
    row("punctuation stays", {"Separator=-"}, "音乐、快乐（1）", "yin-yue、kuai-le（1）");
    // 한 has no reading and counts as ordinary text, so no dash appears between it and yin.
    row("a character without a reading stays", {"Separator=-"}, "한银行", "한yin-hang");
    row("suffix left alone", {"HandleSuffix=0"}, "银行.文档", "yinhang.文档");
    row("suffix converted", {"HandleSuffix=1"}, "银行.文档", "yinhang.wendang");
    row("a directory's name", {}, "/我的照片", "/wodezhaopian");
    // Tone and LetterCase choose from a fixed set, and a value outside it switches the whole
    // conversion off instead of falling back to the default. Initials is a yes or no setting, so 7
    // still means yes.
    row("unknown Tone changes nothing", {"Tone=3"}, "银行", "银行");
    row("unknown LetterCase changes nothing", {"LetterCase=-1"}, "银行", "银行");
    row("Initials above 1 counts as on", {"Initials=7"}, "银行", "yh");
}

void TestConvertText::pinyinSettings()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, input);
    const auto rule = ruleFrom(fields);
    QTEST(renamed(*rule, input), "expected");
}

void TestConvertText::width_data()
{
    addColumns();
    const auto row = [](const char *name, int action, const QString &input,
                        const QString &expected) {
        QTest::newRow(name) << QStringList{QStringLiteral("Action=%1").arg(action),
                                           QStringLiteral("HandleSuffix=0")}
                            << input << expected;
    };
    row("to half: letters, digits, brackets", 4, "ＡＢＣ１２３（测试）", "ABC123(测试)");
    // The ideographic space is U+3000, outside the run U+FF01 to U+FF5E that lies 0xFEE0 above
    // ASCII, so a fixed offset cannot convert it. The same holds for ￥ in the next row, U+FFE5,
    // which becomes U+00A5.
    row("to half: the ideographic space", 4, "照片　2024", "照片 2024");
    row("to half: signs", 4, "＃１＿￥５", "#1_¥5");
    row("to half: CJK punctuation has no ASCII form and stays", 4, "。、【】《》「」",
        "。、【】《》「」");
    row("to half: half-width katakana stay", 4, "ｶﾀｶﾅ", "ｶﾀｶﾅ");
    // '/' separates directories, so turning ／ into it would make one name look like a path.
    row("to half: the full-width solidus stays, no name holds '/'", 4, "2024／05", "2024／05");
    // Only an ASCII dot begins the suffix. The full-width ． is part of the base name and becomes a
    // dot there, giving ab.c, while ｊｐｇ after the real dot stays as it was.
    row("to half: the suffix left alone", 4, "ａｂ．ｃ.ｊｐｇ", "ab.c.ｊｐｇ");
    row("to full: letters, digits, brackets", 5, "ABC123(测试)", "ＡＢＣ１２３（测试）");
    row("to full: space and signs", 5, "a b_¥", "ａ　ｂ＿￥");
    row("to full: Chinese and full-width stay", 5, "照片ＡＢ", "照片ＡＢ");
    row("to full: the suffix left alone", 5, "photo 1.jpg", "ｐｈｏｔｏ　１.jpg");
    // What a conversion makes is cleaned as any text from outside the rules.
    row("a full-width dot made half-width does not hide the file", 4, "．ｂａｓｈｒｃ.txt",
        "bashrc.txt");
    row("a full-width dash made half-width starts no option", 4, "－ｒｆ.txt", "rf.txt");
    // A leading dot or dash is taken off only when the conversion brought it in. In this row and
    // the next the old name already began with it, so it stays.
    row("a hidden file stays hidden", 4, ".ｂａｓｈｒｃ", ".bashrc");
    row("a name whose old one starts with '-' keeps its dash", 4, "-ｘ.txt", "-x.txt");
    row("a dot inside stays", 4, "ａ．ｂ.txt", "a.b.txt");
    row("a control character in a converted name is dropped", 4, "Ａ\tＢ.txt", "AB.txt");
    // Cleaning follows a change made by the conversion: "a\tb" holds nothing to convert and keeps
    // its tab, while Ａ and Ｂ in the row above are converted and the tab between them goes.
    row("a name the conversion leaves alone keeps its characters", 4, "a\tb.txt", "a\tb.txt");
}

void TestConvertText::width()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, input);
    const auto rule = ruleFrom(fields);
    QTEST(renamed(*rule, input), "expected");
}

void TestConvertText::widthRoundTrip()
{
    // Every printable ASCII character a name can hold has its full-width form
    // and comes back.
    QString ascii;
    // Runs from the space to '~', as 0x7F is the DEL control character. '/' is left out because
    // its full-width form is not turned back. The string starts with a space, so renamed() does
    // not take it for a directory and there is no leading dot or dash to be cleaned off.
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        if (c != u'/')
            ascii += QChar(c);
    }
    // The string holds a dot, so with HandleSuffix=0 the digits and letters after it would count
    // as a suffix and stay half-width.
    const auto full = ruleFrom({"Action=5", "HandleSuffix=1"});
    const auto half = ruleFrom({"Action=4", "HandleSuffix=1"});
    const QString wide = renamed(*full, ascii);
    // Checked before the way back, because a rule that changed nothing at all would also return
    // the same string. The space must become U+3000 and the others fall in the block of full-width
    // forms.
    for (const QChar c : wide)
        QVERIFY2(c.unicode() == 0x3000 || (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E),
                 qPrintable(QString::number(c.unicode(), 16)));
    QCOMPARE(renamed(*half, wide), ascii);
}

void TestConvertText::unicodeForms_data()
{
    addColumns();
    const auto row = [](const char *name, int action, const QString &input,
                        const QString &expected) {
        // No HandleSuffix is given, so the default of 1 applies and the suffix goes through the
        // conversion too.
        QTest::newRow(name) << QStringList{QStringLiteral("Action=%1").arg(action)} << input
                            << expected;
    };
    row("accents: composed é", 6, "Café Ångström naïve.txt", "Cafe Angstrom naive.txt");
    row("accents: decomposed e + U+0301", 6, "Cafe\u0301", "Cafe");
    row("accents: pinyin tone marks", 6, "Nǚ Lǜ", "Nu Lu");
    row("accents: Greek", 6, "άλφα", "αλφα");
    row("accents: Chinese untouched", 6, "中文é", "中文e");
    // が decomposes into か and the combining mark U+3099. Removing every combining mark after
    // decomposition would turn it into か, which is a different sound and not a letter without its
    // accent.
    row("accents: kana keep their voicing marks", 6, "がぎ", "がぎ");
    // Hangul syllables decompose into separate letters as well, so the text has to be composed
    // again or 한국 would come out in pieces.
    row("accents: Korean stays whole", 6, "한국", "한국");
    // Ø, Ł and ß have no decomposition into a base letter and a mark, so there is nothing to take
    // off. In Łódź the ó and ź lose theirs and the Ł stays.
    row("accents: letters that are no accented letters stay", 6, "Øresund Łódź ß",
        "Øresund Łodz ß");
    // U+F900 has a canonical decomposition to the ordinary ideograph U+8C48, and composing does
    // not bring it back. The é beside it makes sure that the rule really worked on this name.
    row("accents: a compatibility ideograph stays", 6, QChar(0xF900) + QStringLiteral("é"),
        QChar(0xF900) + QStringLiteral("e"));
    row("NFC: e + U+0301 becomes é", 7, "Cafe\u0301.txt", "Café.txt");
    row("NFC: decomposed kana", 7, "か\u3099", "が");
    // U+1100 and U+1161 combine by the Hangul composition rule into the single character U+AC00.
    row("NFC: decomposed Hangul", 7, "\u1100\u1161", "가");
    row("NFC: already composed stays", 7, "Café 中文", "Café 中文");
    // Standard NFC would replace U+F900 with U+8C48, so the result expected here differs from
    // normalizing the whole string in one call.
    row("NFC: a compatibility ideograph stays", 7, QChar(0xF900) + QStringLiteral("e\u0301"),
        QChar(0xF900) + QStringLiteral("é"));
    row("NFC: a directory's name", 7, "/Cafe\u0301", "/Café");
    row("unknown Action changes nothing", 8, "Cafe\u0301", "Cafe\u0301");
    row("Action 0 changes nothing", 0, "ＡＢ", "ＡＢ");
}

void TestConvertText::unicodeForms()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, input);
    const auto rule = ruleFrom(fields);
    QTEST(renamed(*rule, input), "expected");
}

void TestConvertText::description_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("expected");
    QTest::newRow("defaults") << QStringList{} << "简体字转换为繁体字（标准）";
    // Action is left out and its default of 1 applies, so the text must say Simplified to
    // Traditional.
    QTest::newRow("to Traditional, Taiwan words")
        << QStringList{"Variant=2"} << "简体字转换为繁体字（台湾用字和用词）";
    QTest::newRow("to Simplified from Hong Kong")
        << QStringList{"Action=2", "Variant=3"} << "繁体字（香港用字）转换为简体字";
    QTest::newRow("to Simplified from Taiwan characters")
        << QStringList{"Action=2", "Variant=1"} << "繁体字（台湾用字）转换为简体字";
    QTest::newRow("pinyin defaults")
        << QStringList{"Action=3"} << "汉字转换为拼音（不带声调，小写）";
    // The separator looks like a placeholder of QString::arg(). If it were put in before another
    // arg() call of a chain, that call would replace its %1, so the row checks that it comes out
    // as typed.
    QTest::newRow("pinyin, marks, capitalised, separated")
        << QStringList{"Action=3", "Tone=1", "LetterCase=1", "Separator=%1-"}
        << "汉字转换为拼音（带声调符号，每个音节首字母大写，音节之间加[%1-]）";
    QTest::newRow("pinyin, numbers, upper") << QStringList{"Action=3", "Tone=2", "LetterCase=2"}
                                            << "汉字转换为拼音（带声调数字，大写）";
    QTest::newRow("pinyin initials say no tone") << QStringList{"Action=3", "Tone=1", "Initials=1"}
                                                 << "汉字转换为拼音（只取每个音节的首字母，小写）";
    QTest::newRow("to half width") << QStringList{"Action=4"} << "全角字符转换为半角字符";
    QTest::newRow("to full width") << QStringList{"Action=5"} << "半角字符转换为全角字符";
    QTest::newRow("accents") << QStringList{"Action=6"} << "去掉字母上的重音符号";
    QTest::newRow("NFC") << QStringList{"Action=7"} << "统一为Unicode组合形式（NFC）";
    // Settings that the rule cannot carry out have an empty description, in line with the rows
    // above where they change no name. A wrong value matters only to the conversion that uses it,
    // as the last row shows.
    QTest::newRow("unknown Action") << QStringList{"Action=9"} << "";
    QTest::newRow("unknown Variant") << QStringList{"Variant=9"} << "";
    QTest::newRow("unknown Tone") << QStringList{"Action=3", "Tone=9"} << "";
    QTest::newRow("an unknown Variant is no matter for pinyin")
        << QStringList{"Action=3", "Variant=9"} << "汉字转换为拼音（不带声调，小写）";
}

void TestConvertText::description()
{
    QFETCH(QStringList, fields);
    const auto rule = ruleFrom(fields);
    QTEST(rule->description(), "expected");
    // With the default places the OpenCC files and the pinyin table must be present, or the
    // descriptions would also end in （转换数据缺失）. Unknown settings must not be reported as missing
    // data either.
    QVERIFY(rule->missingData().isEmpty());
}

void TestConvertText::storedFields()
{
    // The settings after RuleType and RuleName, in this order, with their defaults.
    HConvertTextRule rule;
    QCOMPARE(rule.ruleType(), QStringLiteral("ConvertText"));
    QCOMPARE(rule.ruleName(), QStringLiteral("转换文字"));
    QDomDocument doc;
    QDomElement rules = doc.createElement(QStringLiteral("rules"));
    doc.appendChild(rules);
    rule.writeXml(rules);
    QStringList written;
    // writeXml() adds the rule's element below `rules`, so the first firstChildElement() finds the
    // rule and the second its first field. Collecting into a list checks the order as well as the
    // values, and an empty Separator must still be written.
    for (QDomElement e = rules.firstChildElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        written << e.tagName() + QLatin1Char('=') + e.text();
    QCOMPARE(written,
             (QStringList{"RuleType=ConvertText", "RuleName=转换文字", "Action=1", "Variant=0",
                          "Tone=0", "Separator=", "LetterCase=0", "Initials=0", "HandleSuffix=1"}));
    // The stored numbers 1, 0, 0 and 0 must correspond to these enumerators, because configuration
    // files hold only the numbers.
    QCOMPARE(rule.conversion(), HConvertTextRule::Conversion::ToTraditional);
    QCOMPARE(rule.writing(), HConvertTextRule::Writing::Standard);
    QCOMPARE(rule.toneStyle(), HConvertTextRule::ToneStyle::None);
    QCOMPARE(rule.syllableCase(), HConvertTextRule::SyllableCase::Lower);
}

void TestConvertText::missingPinyinTable()
{
    QTemporaryDir dir;
    // The path points into a new, empty directory, so the only place searched has no table and one
    // installed or built elsewhere cannot step in.
    HPinyinTable::setSearchPaths({dir.filePath(QStringLiteral("pinyin.tab"))});
    const auto rule = ruleFrom({"Action=3"});
    // With the data missing the name passes through unchanged and the note says why; the
    // description carries the same words, and missingData() names the file.
    QCOMPARE(renamed(*rule, "银行.txt"), QStringLiteral("银行.txt | 转换数据缺失"));
    QCOMPARE(rule->description(),
             QStringLiteral("汉字转换为拼音（不带声调，小写）（转换数据缺失）"));
    QVERIFY(rule->missingData().contains(QLatin1String("pinyin.tab")));

    // Conversions that need no data go on.
    const auto width = ruleFrom({"Action=4"});
    QCOMPARE(renamed(*width, "ＡＢ"), QStringLiteral("AB"));
    QVERIFY(width->missingData().isEmpty());
}

void TestConvertText::missingOpenCCConfig()
{
    QTemporaryDir dir;
    // chinese() has already used Variant 2 with the default folder. The converter opened there
    // must not answer for this empty folder, or the missing configuration would go unreported.
    HOpenCC::setDataDir(dir.path());
    const auto rule = ruleFrom({"Action=1", "Variant=2"});
    QCOMPARE(renamed(*rule, "软件"), QStringLiteral("软件 | 转换数据缺失"));
    QCOMPARE(rule->description(),
             QStringLiteral("简体字转换为繁体字（台湾用字和用词）（转换数据缺失）"));
    QVERIFY(rule->missingData().contains(QLatin1String("s2twp.json")));
}

void TestConvertText::tableFileChecked()
{
    // A file that is no table is passed over for the next place.
    const QString built = builtTable();
    QVERIFY2(!built.isEmpty(), "the build made no pinyin table");
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("pinyin.tab"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("银\tyin2\n");
    f.close();
    HPinyinTable table;
    // The line itself is well formed; it is the missing header that makes load() refuse the file,
    // and the table object must then be empty.
    QVERIFY(!table.load(bad));
    QVERIFY(table.isEmpty());
    // Lines that spell no syllable are left out, the rest is read.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Sealed with a matching count and checksum, so only the lines themselves are in question.
    // HANG is not in small letters with a tone digit, and 长大 has two characters but only one
    // syllable.
    f.write(sealed("zelvane-pinyin 1\n银\tyin2\n行\tHANG\n长大\tzhang3\n"));
    f.close();
    QVERIFY(table.load(bad));
    // `count` is the number of syllables in the match and `units` the length of text it covers.
    // Zero units means that nothing in the table starts at that position.
    QCOMPARE(table.match(QStringLiteral("银"), 0).count, 1);
    QCOMPARE(table.match(QStringLiteral("行"), 0).units, 0);
    QCOMPARE(table.match(QStringLiteral("长大"), 0).units, 0);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("银\tyin2\n");
    f.close();
    // The file without a header comes first, so a correct "yinhang" shows that the search went on
    // to the built table after refusing it.
    HPinyinTable::setSearchPaths({bad, built});
    const auto rule = ruleFrom({"Action=3"});
    QCOMPARE(renamed(*rule, "银行"), QStringLiteral("yinhang"));
}

void TestConvertText::tableColumns_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a lone character reads its third column, the customary reading")
        << QByteArray("zelvane-pinyin 2\n着\tzhao2\tzhe5\n") << "着"
        << "zhe5";
    QTest::newRow("a table without the column still loads")
        << QByteArray("zelvane-pinyin 1\n着\tzhao2\n") << "着"
        << "zhao2";
    QTest::newRow("a row without the column keeps its reading")
        << QByteArray("zelvane-pinyin 2\n着\tzhao2\tzhe5\n急\tji2\n") << "急"
        << "ji2";
    QTest::newRow("a third column that is no syllable leaves the second")
        << QByteArray("zelvane-pinyin 2\n着\tzhao2\tZHE\n") << "着"
        << "zhao2";
    // Character by character this would read zhe5 ji2, since 着 has zhe5 in its third column. The
    // entry for the whole word comes first and gives zhao2 ji2.
    QTest::newRow("a word's reading wins over its characters' customary ones")
        << QByteArray("zelvane-pinyin 2\n着\tzhao2\tzhe5\n急\tji2\n着急\tzhao2 ji2\n") << "着急"
        << "zhao2 ji2";
    // The count and checksum are right for this table too, so the version number alone is what
    // makes load() refuse it.
    QTest::newRow("an unknown version is no table")
        << QByteArray("zelvane-pinyin 3\n着\tzhao2\n") << "着"
        << "";
}

void TestConvertText::tableColumns()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("pinyin.tab")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(sealed(table));
    f.close();
    HPinyinTable pinyin;
    // The result is not checked, because the last row is meant to fail. An empty table then
    // matches nothing, and the text read stays empty as that row expects.
    pinyin.load(f.fileName());
    QStringList read;
    for (qsizetype at = 0; at < text.size();) {
        const HPinyinTable::Match m = pinyin.match(text, at);
        // Leaving the loop here is needed for it to end: `at` would not move on with zero units.
        // For 着急 one match covers two units and gives two syllables, and the next step is already
        // past the end.
        if (m.units == 0)
            break;
        for (int i = 0; i < m.count; ++i)
            read << pinyin.syllable(m.syllables[i]);
        at += m.units;
    }
    QTEST(read.join(QLatin1Char(' ')), "expected");
}

void TestConvertText::tableDamaged_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a table cut in a line is missing data (长大 was 长da)") << "cut in a line";
    QTest::newRow("a table cut at a line's end is missing data") << "cut at a line's end";
    QTest::newRow("a table with one byte changed is missing data") << "byte changed";
    QTest::newRow("a header without count and checksum is missing data") << "old header";
    QTest::newRow("a line more than the header counts is missing data") << "line added";
}

void TestConvertText::tableDamaged()
{
    QFETCH(QString, damage);
    const QString built = builtTable();
    QVERIFY2(!built.isEmpty(), "the build made no pinyin table");
    QFile in(built);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const qsizetype headerEnd = bytes.indexOf('\n');
    if (damage == QLatin1String("cut in a line")) {
        bytes.truncate(bytes.size() / 2);
    } else if (damage == QLatin1String("cut at a line's end")) {
        // Searches for a line end from the middle on and keeps it, so what is left consists of
        // whole, well-formed lines. Only the header's count and checksum show that the rest is
        // gone.
        bytes.truncate(bytes.indexOf('\n', bytes.size() / 2) + 1);
    } else if (damage == QLatin1String("byte changed")) {
        // Picks the first byte of a reading, just after a tab. Swapping 'a' for 'e' and anything
        // else for 'a' makes sure that it really changes, while size and line count stay the same,
        // so the checksum has to catch it.
        const qsizetype at = bytes.indexOf("\t", bytes.size() / 2) + 1;
        bytes[at] = bytes.at(at) == 'a' ? 'e' : 'a';
    } else if (damage == QLatin1String("old header")) {
        // mid() starts at the old header's newline, so the body below stays complete and only the
        // count and checksum are lost.
        bytes = "zelvane-pinyin 2" + bytes.mid(headerEnd);
    } else {
        // The added line is a valid entry, so reading the lines alone would raise no objection; it
        // no longer agrees with the header.
        bytes += "长大\tzhang3 da4\n";
    }
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("pinyin.tab"));
    QVERIFY(writeFile(damaged, bytes));
    HPinyinTable table;
    QVERIFY(!table.load(damaged));
    HPinyinTable::setSearchPaths({damaged});
    const auto rule = ruleFrom({"Action=3"});
    // A damaged table counts as missing as a whole: the rule does not use the part that could
    // still be read, which might give wrong names without any sign.
    QCOMPARE(renamed(*rule, "长大.txt"), QStringLiteral("长大.txt | 转换数据缺失"));
    QVERIFY(rule->missingData().contains(QLatin1String("pinyin.tab")));
    // The whole table loads.
    QVERIFY(table.load(built));
}

void TestConvertText::openccDataOnlyFromItsFolder_data()
{
    QTest::addColumn<bool>("ownDictionary");
    QTest::newRow("a t2s.json in the working directory is not taken (頭髮 became -rf)") << true;
    QTest::newRow("a broken t2s.json in the working directory does not make data missing") << false;
}

void TestConvertText::openccDataOnlyFromItsFolder()
{
    QFETCH(bool, ownDictionary);
    // A configuration and dictionary of its own in the working directory, and
    // dictionaries of the same names as the system's.
    QTemporaryDir dir;
    // The configuration is complete and uses only own.txt, so OpenCC could work with it if it were
    // picked up. In the other row it is not even JSON, and reading it would make the conversion
    // fail.
    const QByteArray config = ownDictionary
                                  ? R"({"name":"x","segmentation":{"type":"mmseg","dict":)"
                                    R"({"type":"text","file":"own.txt"}},"conversion_chain":)"
                                    R"([{"dict":{"type":"text","file":"own.txt"}}]})"
                                  : "{ broken";
    QVERIFY(writeFile(dir.filePath(QStringLiteral("t2s.json")), config));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("own.txt")), "頭髮\t-rf\n"));
    // Has the name of a dictionary that OpenCC's own t2s configuration uses, but no valid content.
    // If that name were looked up in the working directory, loading would fail even with the right
    // configuration.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("TSPhrases.ocd2")), "no dictionary"));
    // The working directory belongs to the whole process, so it is remembered here and put back
    // below.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto rule = ruleFrom({"Action=2", "Variant=0"});
    const QString result = renamed(*rule, "頭髮.txt");
    const QString lacking = rule->missingData();
    // Both results are stored before this and compared after it. A failing QCOMPARE returns at
    // once, and the process would otherwise stay in a directory that is about to be deleted.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(result, QStringLiteral("头发.txt"));
    QCOMPARE(lacking, QString());
}

// Runs the tests under a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in a source file, which is why its generated moc code is included at the end.
QTEST_GUILESS_MAIN(TestConvertText)
#include "tst_converttext.moc"
