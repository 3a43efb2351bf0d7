/*
 * Checks the rule that inserts a piece of information about a file, such as a music tag, camera,
 * image size, duration, folder name or content hash, into its new name. Most tests build a real
 * media file with writeMedia(), make a record of it as a search would with recordOf(), pass it
 * through the rule with renamed() and compare the resulting name and note. Others go through HRun
 * to cover listing and preview, or call HAddInfoRule::read() directly to see which file is read
 * and when reading is refused. The hash limit is static state that a test changing it must set
 * back.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <sys/stat.h>

#include <exiv2/exiv2.hpp>

#include "engine/chain/hrulekind.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/run/htask.h"
#include "engine/system/hfilesystem.h"
#include "rules/haddinforule.h"
#include "rules/hcapturetime.h"
#include "rules/hmusictags.h"
#include "tests/audiofiles.h"
#include "tests/testtree.h"

namespace {

using Info = HAddInfoRule::Info;
using Tags = QMap<QString, QString>;

// Writes `name` into the tree as the kind of file its suffix says: an audio
// stream of `seconds` with `tags`, or a photo with the "Key=value" EXIF `tags`.
bool writeMedia(TestTree &tree, const QString &name, const Tags &tags, int seconds = 67)
{
    // Only the part after the last dot counts, so "a.v1.mp3" is an mp3. The ".v1." inside the name
    // is looked at when the tags are written, where it asks for the older tag format alone.
    const QString path = tree.path(name);
    const QString suffix = name.section(QLatin1Char('.'), -1);
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("png")) {
        // The size matters: rows that read the image size expect 64x48.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(20, 120, 200));
        // tree.file() comes first because it also provides the directory; QImage::save() creates
        // none.
        if (!tree.file(name) || !image.save(path, suffix == QLatin1String("jpg") ? "JPG" : "PNG"))
            return false;
        // The picture stays as saved, which gives the rows that want a photo without EXIF.
        if (tags.isEmpty())
            return true;
        // Exiv2 reports errors by throwing. They are turned into false here, so that the caller's
        // QVERIFY fails instead of the exception leaving the test.
        try {
            auto photo = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            photo->readMetadata();
            Exiv2::ExifData exif;
            for (auto it = tags.cbegin(); it != tags.cend(); ++it)
                exif[it.key().toStdString()] = it.value().toStdString();
            // This changes only the image object in memory; the file gets the EXIF data with
            // writeMetadata().
            photo->setExifData(exif);
            photo->writeMetadata();
        } catch (...) {
            return false;
        }
        return true;
    }
    // Stays empty for a suffix not handled here, and the check below then reports failure.
    QByteArray stream;
    if (suffix == QLatin1String("mp3") || suffix == QLatin1String("v1.mp3"))
        stream = AudioFiles::mp3(seconds);
    else if (suffix == QLatin1String("flac"))
        stream = AudioFiles::flac(seconds);
    else if (suffix == QLatin1String("ogg"))
        stream = AudioFiles::oggVorbis(seconds);
    if (stream.isEmpty() || !tree.file(name, stream))
        return false;
    // Without tags no tag writer runs, so the file is the bare audio stream.
    return tags.isEmpty() ||
           AudioFiles::writeTags(path, tags, name.contains(QLatin1String(".v1.")));
}

// Builds the record by hand in the state a rule expects: the old path and name filled from the
// file, and the new ones starting out equal to them. The copies must come after
// fillOldFromFileInfo(), since they take over what it sets.
HRenameInfo recordOf(const TestTree &tree, const QString &rel)
{
    HRenameInfo record;
    record.setFileInfo(QFileInfo(tree.path(rel)));
    record.setTopPath(tree.path());
    record.fillOldFromFileInfo();
    record.setNewPath(record.oldPath());
    record.setNewName(record.oldName());
    return record;
}

// The new name the rule gives the record of `rel`, and the record's note.
QPair<QString, QString> renamed(HAddInfoRule &rule, const TestTree &tree, const QString &rel)
{
    HRenameInfo record = recordOf(tree, rel);
    // The rule gets a pointer to a local record, so whatever is needed from the result has to be
    // copied out before this function returns.
    const HRuleOutput ran = rule.process({&record});
    // value(0) gives a null pointer for an empty list, where at(0) would assert.
    const HRenameInfo *result = ran.pointers().value(0);
    if (!result)
        return {};
    // A directory has an empty old name, and its own name is the last part of its path. For it the
    // whole new path is returned, as the directory row of placement_data() expects.
    return {result->oldName().isEmpty() ? result->newPath() : result->newName(), result->note()};
}

} // namespace

// QtTest runs each private slot as a test, and one ending in _data as the table for the slot it is
// named after.
class TestAddInfo : public QObject
{
    Q_OBJECT

private slots:
    void information_data();
    void information();
    void placement_data();
    void placement();
    void hostileTags_data();
    void hostileTags();
    void onlyRowsTouchedAreRead();
    void throughThePreview();
    void readsThatEnd_data();
    void readsThatEnd();
    void theRecordsOwnBytes();
};

// A row describes its file either by tags, for writeMedia() to write, or by its whole content in
// bytes. The information goes to the very end of the name, after the suffix, so the expected text
// is the file name followed by the value.
void TestAddInfo::information_data()
{
    QTest::addColumn<QString>("file");     // below album/, its kind from the suffix
    QTest::addColumn<Tags>("tags");        // written into it
    QTest::addColumn<QByteArray>("bytes"); // instead, the file's whole content
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("expected"); // the new name, the information at its end
    QTest::addColumn<QString>("note");

    const Tags song = {{"artist", "Aurora Quartet"},
                       {"album", "Night Roads"},
                       {"title", "Slow Rain"},
                       {"track", "3"},
                       {"year", "2019"}};
    // A null array, not just an empty one: information() takes it as "no content given, write a
    // media file". The row with the empty file passes "" instead, which is empty but not null.
    const QByteArray none;
    // The note defaults to empty, which states that the rule found its information or filled in
    // Missing.
    auto row = [&](const char *name, const QString &file, const Tags &tags, Info info,
                   const QString &missing, const QString &expected, const QString &note = {}) {
        QTest::newRow(name) << file << tags << none << int(info) << missing << expected << note;
    };
    row("MP3 artist from ID3v2", "a.mp3", song, Info::Artist, {}, "a.mp3Aurora Quartet");
    row("MP3 album", "a.mp3", song, Info::Album, {}, "a.mp3Night Roads");
    row("MP3 title", "a.mp3", song, Info::Title, {}, "a.mp3Slow Rain");
    // A single digit is padded, 3 to 03, so that names sort by track; 12 in the next row stays as
    // it is.
    row("track in two digits", "a.mp3", song, Info::Track, {}, "a.mp303");
    row("track of two digits already", "a.mp3", {{"track", "12"}}, Info::Track, {}, "a.mp312");
    row("MP3 year", "a.mp3", song, Info::Year, {}, "a.mp32019");
    // The ".v1." in the file name makes writeMedia() ask for the old tag format only, so the
    // artist can come from nowhere else.
    row("MP3 with an ID3v1 tag alone", "a.v1.mp3", {{"artist", "Old Tag"}}, Info::Artist, {},
        "a.v1.mp3Old Tag");
    row("FLAC artist from its Vorbis comment", "a.flac", song, Info::Artist, {},
        "a.flacAurora Quartet");
    row("Ogg Vorbis title", "a.ogg", song, Info::Title, {}, "a.oggSlow Rain");
    row("Chinese tags in MP3", "a.mp3", {{"artist", "周深"}, {"album", "大鱼"}}, Info::Artist, {},
        "a.mp3周深");
    row("Chinese tags in FLAC", "a.flac", {{"album", "夜航星"}}, Info::Album, {}, "a.flac夜航星");
    row("Chinese tags in Ogg", "a.ogg", {{"title", "光年之外"}}, Info::Title, {}, "a.ogg光年之外");
    // "/" separates directories and cannot be part of a file name.
    row("a '/' in a title becomes '_'", "a.mp3", {{"title", "AC/DC Live"}}, Info::Title, {},
        "a.mp3AC_DC Live");
    row("spaces around a tag are dropped", "a.flac", {{"artist", "  Padded  "}}, Info::Artist, {},
        "a.flacPadded");
    // With Missing empty there is nothing to insert: the name stays and the note says why. With
    // Missing set, as in the next row, that text is inserted as if it were the information, and
    // there is no note.
    row("MP3 without tags, Missing empty: unchanged with a reason", "a.mp3", {}, Info::Artist, {},
        "a.mp3", "没有艺术家信息");
    row("FLAC without an album, Missing set", "a.flac", {{"artist", "x"}}, Info::Album, "未知",
        "a.flac未知");
    row("Ogg without a year", "a.ogg", {{"title", "t"}}, Info::Year, {}, "a.ogg", "没有年份信息");
    // writeMedia() makes 67 seconds by default, which is 1 minute and 7 seconds, written 1-07 with
    // the seconds in two digits.
    row("MP3 duration from its frames", "a.mp3", {}, Info::Duration, {}, "a.mp31-07");
    // The tag lies before the first audio frame, so the length has to be the same as without it.
    row("MP3 duration with an ID3v2 tag in front", "a.mp3", song, Info::Duration, {}, "a.mp31-07");
    row("FLAC duration from STREAMINFO", "a.flac", {}, Info::Duration, {}, "a.flac1-07");
    row("Ogg duration from the last granule", "a.ogg", {}, Info::Duration, {}, "a.ogg1-07");
    row("a photo has no artist", "p.jpg", {}, Info::Artist, {}, "p.jpg", "没有艺术家信息");
    row("camera: make and model", "p.jpg",
        {{"Exif.Image.Make", "Zelvane"}, {"Exif.Image.Model", "Z 100"}}, Info::Camera, {},
        "p.jpgZelvane Z 100");
    // Make and model are normally joined by a space. Here the model already starts with the make,
    // and joining them would say it twice.
    row("camera: a model that starts with the make", "p.jpg",
        {{"Exif.Image.Make", "Canon"}, {"Exif.Image.Model", "Canon EOS 80D"}}, Info::Camera, {},
        "p.jpgCanon EOS 80D");
    // The whole make is no prefix of the model; only its first word is. That is enough for the
    // model to stand alone.
    row("camera: a company name as make, the model naming the brand", "p.jpg",
        {{"Exif.Image.Make", "NIKON CORPORATION"}, {"Exif.Image.Model", "NIKON D750"}},
        Info::Camera, {}, "p.jpgNIKON D750");
    row("camera: the model alone", "p.jpg", {{"Exif.Image.Model", "EOS 80D"}}, Info::Camera, {},
        "p.jpgEOS 80D");
    // The photo has EXIF data, but neither make nor model in it, which counts as no camera just
    // like having no EXIF at all.
    row("camera: none in the EXIF", "p.jpg", {{"Exif.Image.Software", "x"}}, Info::Camera, {},
        "p.jpg", "没有相机信息");
    row("camera: no EXIF at all, Missing set", "p.jpg", {}, Info::Camera, "无相机", "p.jpg无相机");
    row("size from the JPEG header", "p.jpg", {}, Info::ImageSize, {}, "p.jpg64x48");
    // The picture itself is 64x48, so the differing numbers show that the EXIF values win.
    row("size from the EXIF header first", "p.jpg",
        {{"Exif.Photo.PixelXDimension", "1920"}, {"Exif.Photo.PixelYDimension", "1080"}},
        Info::ImageSize, {}, "p.jpg1920x1080");
    row("size of a PNG", "p.png", {}, Info::ImageSize, {}, "p.png64x48");
    row("an audio file has no image size", "a.ogg", {}, Info::ImageSize, {}, "a.ogg",
        "没有图像尺寸信息");
    row("the folder's name", "a.mp3", {}, Info::DirName, {}, "a.mp3album");
    // The expected name is left null because the bytes of the encoded PNG are not fixed;
    // information() works it out from the file it wrote.
    row("the hash of a photo is its content's", "p.png", {}, Info::Hash, {}, QString());

    // For rows that give the content itself. Tags stay empty, and writeMedia() is not used.
    auto bytesRow = [](const char *name, const QString &file, const QByteArray &bytes, Info info,
                       const QString &missing, const QString &expected, const QString &note) {
        QTest::newRow(name) << file << Tags{} << bytes << int(info) << missing << expected << note;
    };
    // The hash is the first 8 hex digits of the SHA-256. The final line break is part of the
    // content, and without it the digits would differ.
    bytesRow("the hash of a known content", "h.txt", "hello\n", Info::Hash, {}, "h.txt5891b5b5",
             {});
    bytesRow("the hash of an empty file", "e.txt", "", Info::Hash, {}, "e.txte3b0c442", {});
    // The length is given because the bytes include NUL: taken as a plain C string, the content
    // would end after four of the eight.
    bytesRow("a damaged MP3 has no artist", "d.mp3", QByteArray("ID3\x04\x00\x00\x7f\x7f", 8),
             Info::Artist, {}, "d.mp3", "没有艺术家信息");
    // Data that cannot be read counts as missing information, so the Missing text is inserted here
    // too, without a note.
    bytesRow("a damaged FLAC has no duration", "d.flac", QByteArray("fLaC\x00\x00", 6),
             Info::Duration, "??", "d.flac??", {});
    // Cut to 40 bytes, the stream ends before the comment that would hold a title.
    bytesRow("an Ogg cut in its first page", "d.ogg", AudioFiles::oggVorbis(5).left(40),
             Info::Title, {}, "d.ogg", "没有标题信息");
    bytesRow("a text file named .jpg has no camera", "d.jpg", "not an image", Info::Camera, {},
             "d.jpg", "没有相机信息");
    bytesRow("a JPEG cut in its header has no size", "d.jpg", QByteArray("\xff\xd8\xff", 3),
             Info::ImageSize, {}, "d.jpg", "没有图像尺寸信息");
}

void TestAddInfo::information()
{
    QFETCH(QString, file);
    QFETCH(Tags, tags);
    QFETCH(QByteArray, bytes);
    QFETCH(int, source);
    QFETCH(QString, missing);
    QFETCH(QString, expected);

    TestTree tree;
    const QString rel = QStringLiteral("album/") + file;
    // isNull() rather than isEmpty(): the content "" stands for a file of zero bytes and must be
    // written as such.
    if (!bytes.isNull())
        QVERIFY(tree.file(rel, bytes));
    else
        QVERIFY(writeMedia(tree, rel, tags));

    HAddInfoRule rule;
    rule.Source = source;
    rule.Missing = missing;
    // -1 counts from the end, so the value lands after the last character of the name.
    rule.Position = -1;
    if (expected.isNull()) {
        // The hash is that of the bytes on disk.
        QFile written(tree.path(rel));
        // Reading the file back gives the bytes the rule itself sees, whatever the encoder
        // produced.
        QVERIFY(written.open(QIODevice::ReadOnly));
        expected = file + QString::fromLatin1(QCryptographicHash::hash(written.readAll(),
                                                                       QCryptographicHash::Sha256)
                                                  .toHex()
                                                  .left(8));
    }
    const auto [name, note] = renamed(rule, tree, rel);
    // Compared with the local variable, which may just have been computed. QTEST would look the
    // value up in the table again and find the null string there.
    QCOMPARE(name, expected);
    QTEST(note, "note");
}

// The inserted text is the parent folder's name, two characters that occur in none of the entries.
// Refer 1 counts from the ends of the name, 2 places before ReferText, 3 between ReferText and
// ReferText2, and 4 after ReferText. Position then shifts from there, with -1 meaning the end.
void TestAddInfo::placement_data()
{
    QTest::addColumn<QString>("entry"); // below 专辑/, a directory with a trailing '/'
    QTest::addColumn<int>("refer");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("referText");
    QTest::addColumn<QString>("referText2");
    QTest::addColumn<int>("handleSuffix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("at the start") << "a[b].txt" << 1 << 0 << ""
                                  << "" << 1 << "专辑a[b].txt";
    QTest::newRow("at the end, suffix counted") << "a[b].txt" << 1 << -1 << ""
                                                << "" << 1 << "a[b].txt专辑";
    // HandleSuffix 0 takes ".txt" off before the position is counted and puts it back afterwards,
    // so the end is the one before the dot.
    QTest::newRow("at the end, suffix set aside") << "a[b].txt" << 1 << -1 << ""
                                                  << "" << 0 << "a[b]专辑.txt";
    // "ab.txt" has 6 characters, so 6 would still be its end and 7 lies beyond it. The name is
    // left alone; the position is not cut back to the end.
    QTest::newRow("past the end: nothing") << "ab.txt" << 1 << 7 << ""
                                           << "" << 1 << "ab.txt";
    QTest::newRow("before a text") << "a[b].txt" << 2 << 0 << "["
                                   << "" << 1 << "a专辑[b].txt";
    // Position 1 counts within the text between the brackets: after "b" in "bc". In the next row
    // -1 is the end of that text, just before the "]".
    QTest::newRow("between two texts") << "a[bc].txt" << 3 << 1 << "["
                                       << "]" << 1 << "a[b专辑c].txt";
    QTest::newRow("between, counted back") << "a[bc].txt" << 3 << -1 << "["
                                           << "]" << 1 << "a[bc专辑].txt";
    QTest::newRow("after a text") << "a[b].txt" << 4 << 0 << "["
                                  << "" << 1 << "a[专辑b].txt";
    // Without its suffix the name is "ab", which holds no "t". The search does not go on into the
    // part set aside.
    QTest::newRow("a text only in the suffix, set aside: nothing") << "ab.txt" << 4 << 0 << "t"
                                                                   << "" << 0 << "ab.txt";
    QTest::newRow("a text not found: nothing, no reason") << "ab.txt" << 2 << 0 << "z"
                                                          << "" << 1 << "ab.txt";
    QTest::newRow("no place for any other Refer") << "ab.txt" << 5 << 0 << ""
                                                  << "" << 1 << "ab.txt";
    // Suffixes are set aside, yet the text goes after "d.x" and not before ".x": a dot in a
    // directory's name starts no suffix. The expected value is a path because renamed() returns
    // one for directories.
    QTest::newRow("a directory: its own name, no suffix") << "d.x/" << 1 << -1 << ""
                                                          << "" << 0 << "/专辑/d.x专辑";
}

void TestAddInfo::placement()
{
    QFETCH(QString, entry);
    QFETCH(int, refer);
    QFETCH(int, position);
    QFETCH(QString, referText);
    QFETCH(QString, referText2);
    QFETCH(int, handleSuffix);

    TestTree tree;
    const QString rel = QStringLiteral("专辑/") + entry;
    QVERIFY(tree.make({rel}));
    HAddInfoRule rule;
    rule.Refer = refer;
    rule.Position = position;
    rule.ReferText = referText;
    rule.ReferText2 = referText2;
    rule.HandleSuffix = handleSuffix;
    // Source is not set in this test, so the expected names rest on the folder name being a new
    // rule's default information.
    QCOMPARE(rule.info(), Info::DirName);
    // The trailing "/" only tells tree.make() to create a directory; the record is made from the
    // path without it.
    const auto [name, note] =
        renamed(rule, tree, rel.endsWith(QLatin1Char('/')) ? rel.chopped(1) : rel);
    QTEST(name, "expected");
    // Holds in every row, including those where nothing is inserted: having no place for the
    // information is not reported as information missing.
    QCOMPARE(note, QString());
}

// A tag's text comes from the file and may hold anything, so it is cleaned before it enters a
// name. Control and direction characters go wherever the text is placed; a leading "." or "-" goes
// only where it would begin the new name.
void TestAddInfo::hostileTags_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Tags>("tags");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("position"); // 0 the start, -1 the end
    QTest::addColumn<QString>("expected");

    // Tags with characters such as U+009B are written as UTF-16 literals. In a plain char literal,
    // \x9b would be a single byte, which is no valid UTF-8 and would not decode to that character.
    const auto u = [](const char16_t *text) {
        return QString::fromUtf16(text);
    };
    // Only the ESC character itself is removed. The "[2J" after it is ordinary text and stays.
    QTest::newRow("an ESC sequence in a tag loses its ESC")
        << "a.flac" << Tags{{"artist", u(u"\x1b[2JEvil")}} << int(Info::Artist) << -1
        << "a.flac[2JEvil";
    // The characters leave no gap: the four letters close up, with no space or "_" in their place.
    QTest::newRow("LF, CR and TAB in a tag are dropped")
        << "a.flac" << Tags{{"title", u(u"a\nb\rc\td")}} << int(Info::Title) << -1 << "a.flacabcd";
    QTest::newRow("DEL, C1 and bidirectional overrides and isolates are dropped")
        << "a.flac" << Tags{{"album", u(u"x\x7f\x9b\u202a\u202egpj\u2066\u2069y")}}
        << int(Info::Album) << -1 << "a.flacxgpjy";
    QTest::newRow("a leading '.' of a tag at the start hides no file")
        << "a.flac" << Tags{{"artist", ".hidden"}} << int(Info::Artist) << 0 << "hiddena.flac";
    // All leading dashes go, not just the first: "--rf" becomes "rf".
    QTest::newRow("a leading '-' of a tag at the start makes no option")
        << "a.flac" << Tags{{"artist", "--rf"}} << int(Info::Artist) << 0 << "rfa.flac";
    // The order of the steps shows here. Dropping U+0001 leaves " .x", trimming the space leaves
    // ".x", and only then is the dot in front and removed. Looking for the dot first would miss
    // it.
    QTest::newRow("a control character before the dot goes first, then the dot")
        << "a.flac" << Tags{{"artist", u(u"\x01 .x")}} << int(Info::Artist) << 0 << "xa.flac";
    QTest::newRow("a '-' inside the name stays")
        << "a.flac" << Tags{{"artist", "-live"}} << int(Info::Artist) << -1 << "a.flac-live";
    // The name starts with a dot before the rule runs, so the file is hidden already and the tag's
    // dot changes nothing about that.
    QTest::newRow("a hidden file keeps a leading '.' of its tag")
        << ".a.flac" << Tags{{"artist", ".x"}} << int(Info::Artist) << 0 << ".x.a.flac";
    // Make and model are cleaned and then joined by a space: "Evil]0;x" and "Cam1".
    QTest::newRow("EXIF: control characters of the camera are dropped")
        << "p.jpg" << Tags{{"Exif.Image.Make", "Evil\x1b]0;x\x07"}, {"Exif.Image.Model", "Cam\n1"}}
        << int(Info::Camera) << -1 << "p.jpgEvil]0;x Cam1";
}

void TestAddInfo::hostileTags()
{
    QFETCH(QString, file);
    QFETCH(Tags, tags);
    QFETCH(int, source);
    QFETCH(int, position);

    TestTree tree;
    const QString rel = QStringLiteral("album/") + file;
    QVERIFY(writeMedia(tree, rel, tags));
    HAddInfoRule rule;
    rule.Source = source;
    rule.Refer = 1;
    rule.Position = position;
    // Only the name is compared; the note plays no part in these rows.
    QTEST(renamed(rule, tree, rel).first, "expected");
}

void TestAddInfo::onlyRowsTouchedAreRead()
{
    // A row the list hides, and a row where the placement finds no place, are not
    // read: an unreadable file there says nothing is missing.
    TestTree tree;
    // Neither file is real MP3 data. If one were read, no artist would be found and the record
    // would get a note, so an empty note shows that the file was left alone.
    QVERIFY(tree.file("h.mp3", "hidden, never read"));
    QVERIFY(tree.file("n.mp3", "no place in its name"));
    HAddInfoRule rule;
    rule.setInfo(Info::Artist);
    rule.setPlace(HAddTextRule::Place::BeforeText);
    // Each row is skipped for one reason only: "h.mp3" has a place before its "h" but is hidden,
    // while "n.mp3" is shown but holds no "h".
    rule.ReferText = QStringLiteral("h");
    HRenameInfo hidden = recordOf(tree, "h.mp3");
    hidden.setShown(false);
    HRenameInfo other = recordOf(tree, "n.mp3");
    const HRuleOutput ran = rule.process({&hidden, &other});
    QCOMPARE(ran.pointers().at(0)->note(), QString());
    QCOMPARE(ran.pointers().at(1)->note(), QString());
    QCOMPARE(ran.pointers().at(0)->newName(), QStringLiteral("h.mp3"));
}

void TestAddInfo::throughThePreview()
{
    // The reason reaches the plan's unchanged row, as the list's tooltip shows it.
    TestTree tree;
    // The search lists one.mp3 before two.mp3, so index 1 below is the file without tags.
    QVERIFY(writeMedia(tree, "s/one.mp3", {{"artist", "Mira"}}));
    QVERIFY(writeMedia(tree, "s/two.mp3", {}));
    HSearchSettings mgr;
    mgr.topPath = tree.path();
    // owner holds the records, and the list below has only pointers to them, so owner must live as
    // long as the list is used.
    const HRecords owner = HRun::search(mgr).records;
    const QList<HRenameInfo *> records = HRun::pointers(owner);
    HAddInfoRule rule;
    rule.setInfo(Info::Artist);
    rule.Position = 0;
    rule.HandleSuffix = 0;
    // One flag for each record, all true, so no row counts as hidden. The preview writes the new
    // names into the records themselves, which is where they are read from below.
    const HRenamePlan plan =
        HRun::preview({&rule}, records, QList<bool>(records.size(), true));
    QStringList names;
    for (const HRenameInfo *r : std::as_const(records))
        names << r->newName();
    QCOMPARE(names, (QStringList{"Miraone.mp3", "two.mp3"}));
    // A row whose information is missing counts as unchanged, not as failed, and its reason is the
    // rule's note.
    QCOMPARE(plan.shownInPreview(1), HOutcome::Unchanged);
    QCOMPARE(plan.reason(1), QStringLiteral("没有艺术家信息"));
}

void TestAddInfo::readsThatEnd_data()
{
    QTest::addColumn<QString>("change"); // what happens to x.txt after it was listed
    QTest::addColumn<QString>("why");

    // Opening a FIFO for reading normally waits until some process opens it for writing, so
    // without a check the test would hang here.
    QTest::newRow("a FIFO put in its place would block the open")
        << "fifo" << QStringLiteral("不是普通文件");
    QTest::newRow("a link put in its place, to a device without end, is not followed")
        << "link" << QStringLiteral("是链接，不是普通文件");
    QTest::newRow("another file took its name: not the one listed")
        << "replaced" << QStringLiteral("已不是列出时的那个文件");
    QTest::newRow("larger than the limit: not read at all")
        << "large" << QStringLiteral("文件大于 1000 字节");
    QTest::newRow("the step was cancelled: the read stops") << "cancel" << QStringLiteral("已取消");
}

// The content hash on an entry that can no longer be read whole: it ends
// at once, with the reason, and hashes nothing else.
void TestAddInfo::readsThatEnd()
{
    QFETCH(QString, change);
    TestTree tree;
    // One byte more than the limit of 1000 used in the "large" row.
    QVERIFY(tree.file("real.txt", QByteArray(1001, 'x')));
    // For this row x.txt is a link from the start, so what was listed was already a link and only
    // its target changes later.
    if (change == QLatin1String("link"))
        QVERIFY(tree.symlink(QStringLiteral("real.txt"), QStringLiteral("x.txt")));
    else
        QVERIFY(tree.file("x.txt", QByteArray(1001, 'x')));
    // The record is made before anything changes, so it describes the entry as it was when listed.
    const HRecords records = HRun::select({tree.path("x.txt")}, HRenameTarget::Files, nullptr);
    QCOMPARE(records.size(), size_t(1));
    const QByteArray path = HFileSystem::encodeName(tree.path("x.txt"));
    if (change != QLatin1String("large") && change != QLatin1String("cancel")) {
        // Moved away rather than deleted: the listed file goes on existing, so its inode cannot be
        // given to the newcomer, and the two can be told apart.
        QVERIFY(tree.move("x.txt", "kept.txt"));
        if (change == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        else if (change == QLatin1String("link"))
            QVERIFY(tree.symlink(QStringLiteral("/dev/zero"), QStringLiteral("x.txt")));
        else
            QVERIFY(tree.file("x.txt", "newcomer"));
    }
    const qint64 limit = change == QLatin1String("large") ? 1000 : HAddInfoRule::kHashLimit;
    // The limit is static and applies to every later read. It is set back right after the one read
    // here, before the comparisons, because a failing one would return early.
    HAddInfoRule::setHashLimit(limit);
    HTask task;
    // read() has no parameter for a task. The scope makes this one the running task, so that a
    // cancel() on it reaches the read.
    HTask::Scope running(task);
    if (change == QLatin1String("cancel"))
        task.cancel();
    QString why;
    const QString value = HAddInfoRule::read(Info::Hash, *records.front(), &why);
    HAddInfoRule::setHashLimit(HAddInfoRule::kHashLimit);
    // No partial hash is returned: the value is empty whenever there is a reason.
    QCOMPARE(value, QString());
    QTEST(why, "why");
}

// Two names whose bytes differ where they are no UTF-8 ("raw\xFF" and the
// UTF-8 of "raw\uFFFD"): each row's information is its own file's.
void TestAddInfo::theRecordsOwnBytes()
{
    TestTree tree;
    // The two pictures differ in size and colour, so both the image size and the hash tell which
    // file was read.
    QImage wide(64, 48, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QImage tall(30, 90, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    QByteArray wideBytes;
    QByteArray tallBytes;
    QBuffer wideOut(&wideBytes);
    QBuffer tallOut(&tallBytes);
    QVERIFY(wideOut.open(QIODevice::WriteOnly) && wide.save(&wideOut, "PNG"));
    QVERIFY(tallOut.open(QIODevice::WriteOnly) && tall.save(&tallOut, "PNG"));
    // The byte 0xFF cannot be decoded. Code that replaced it with U+FFFD and encoded the name
    // again would arrive at the second file, which exists under exactly that name.
    QVERIFY(tree.rawFile("raw\xff.png", wideBytes));
    QVERIFY(tree.rawFile("raw\xef\xbf\xbd.png", tallBytes));
    const QByteArray top = HFileSystem::encodeName(tree.path());
    // The path is put together as bytes and then decoded as a whole with decodeName(), which keeps
    // the 0xFF recoverable.
    const HRecords records =
        HRun::select({HFileSystem::decodeName(top + "/raw\xff.png")}, HRenameTarget::Files, nullptr);
    QCOMPARE(records.size(), size_t(1));
    const HRenameInfo &record = *records.front();
    // The other file would give 30x90.
    QCOMPARE(HAddInfoRule::read(Info::ImageSize, record), QStringLiteral("64x48"));
    // Computed from the bytes in memory, not from the disk, so that a mistaken name cannot affect
    // the expected value as well.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(wideBytes, QCryptographicHash::Sha256).toHex().left(8));
    QCOMPARE(HAddInfoRule::read(Info::Hash, record), hash);
}

// QTEST_MAIN creates the application object and runs the slots. The .moc file follows because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestAddInfo)
#include "tst_addinfo.moc"
