/*
 * Checks that a rule can put a photo's capture time into its file name, that files without a
 * usable time keep their name and get a note, and that a camera name is built from the make and
 * model tags. Photos are made on disk for each row: an image is saved, tags are written into it,
 * and then the bytes may be cut or overwritten. The finished file goes through the rule by way of
 * a hand-filled record, or through a search and a preview. The order matters, because the damage
 * is placed by markers that exist only once the tags are written.
 */
#include <QFile>
#include <QImage>
#include <QtTest>

#include <exiv2/exiv2.hpp>

#include "engine/chain/hrulekind.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hcapturetime.h"
#include "tests/testtree.h"

namespace {

// What becomes of the photo after it is written.
enum Damage
{
    Whole,
    CutInExif,     // the file ends inside the EXIF block
    CutAfterStart, // only the JPEG start marker is left
    CutInImage,    // the file ends in the compressed image data
    BrokenExif,    // the TIFF header inside the EXIF block overwritten
};

// A small photo written by Qt, then the "Key=value" EXIF tags written into it by exiv2.
bool writePhoto(const QString &path, const char *format, const QStringList &tags)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    // The format is given explicitly, so the content need not match the suffix: the PNG row is
    // saved under the name p.jpg.
    if (!image.save(path, format))
        return false;
    // Returning here leaves the file exactly as Qt saved it, which is what the "no EXIF" row
    // needs.
    if (tags.isEmpty())
        return true;
    try {
        auto photo = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        photo->readMetadata();
        Exiv2::ExifData exif;
        for (const QString &tag : tags) {
            // Only the first '=' separates key from value, so "Exif.Image.Make=x=y" would give the
            // value "x=y". Every tag must contain one.
            const qsizetype eq = tag.indexOf(QLatin1Char('='));
            exif[tag.left(eq).toStdString()] = tag.mid(eq + 1).toStdString();
        }
        // This changes only the copy in memory; the file gets the tags from writeMetadata().
        photo->setExifData(exif);
        photo->writeMetadata();
    } catch (...) {
        // exiv2 reports unknown keys and unreadable files by throwing. Turning that into false
        // lets the caller's QVERIFY fail at the right row.
        return false;
    }
    return true;
}

// Edits the file in place, finding the spot by searching its bytes. A marker that isn't found
// gives false, so a row can't pass on a file that was never damaged.
bool damage(const QString &path, Damage how)
{
    QFile file(path);
    // ReadWrite keeps the existing content, whereas WriteOnly alone would empty the file before it
    // is read.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray data = file.readAll();
    // Both searches give -1 when the marker is absent, which the > 0 tests below turn into a
    // failure. "Exif" opens the EXIF segment of a JPEG, and FF DA starts its compressed scan.
    const qsizetype exif = data.indexOf("Exif");
    const qsizetype scan = data.indexOf("\xff\xda");
    switch (how) {
    case Whole:
        return true;
    case CutInExif:
        // "Exif" and two zero bytes take 6 bytes and the TIFF header 8 more, so a cut at 20 keeps
        // the header and just 6 bytes of what follows it.
        return exif > 0 && file.resize(exif + 20);
    case CutAfterStart:
        return file.resize(2);
    case CutInImage:
        // The size test matters because resize() would lengthen a shorter file with padding
        // instead of cutting it.
        return scan > 0 && scan + 20 < data.size() && file.resize(scan + 20);
    case BrokenExif:
        // Skipping 6 bytes lands on the TIFF header. The five bytes replace the byte order mark,
        // the magic number and the first byte of the directory offset, while the file length stays
        // the same.
        return exif > 0 && file.seek(exif + 6) && file.write("\x12\x34\x56\x78\x9a") == 5;
    }
    return false;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the suffix _data first to get
// its rows.
class TestCaptureTime : public QObject
{
    Q_OBJECT

private slots:
    void captureTime_data();
    void captureTime();
    void notAPhoto_data();
    void notAPhoto();
    void directoryRecord();
    void planSaysWhy();
    void cameraName_data();
    void cameraName();
};

void TestCaptureTime::captureTime_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QStringList>("tags");
    // Damage travels as an int, so the enum needs no metatype; captureTime() casts it back.
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("expected"); // the new name of p.jpg

    const QString original = QStringLiteral("Exif.Photo.DateTimeOriginal=");
    const QString digitized = QStringLiteral("Exif.Photo.DateTimeDigitized=");
    const QString image = QStringLiteral("Exif.Image.DateTime=");
    QTest::newRow("the time taken")
        << QByteArray("JPG") << QStringList{original + "2021:02:03 04:05:06"} << int(Whole)
        << "p20210203040506.jpg";
    // Each tag has a different year, so the resulting name shows which one was used.
    QTest::newRow("taken wins over digitized and the image time")
        << QByteArray("JPG")
        << QStringList{image + "2023:01:01 00:00:01", digitized + "2022:01:01 00:00:01",
                       original + "2021:02:03 04:05:06"}
        << int(Whole) << "p20210203040506.jpg";
    QTest::newRow("digitized without the time taken")
        << QByteArray("JPG")
        << QStringList{image + "2023:01:01 00:00:01", digitized + "2022:05:06 07:08:09"}
        << int(Whole) << "p20220506070809.jpg";
    QTest::newRow("the image time last")
        << QByteArray("JPG") << QStringList{image + "2023:11:12 13:14:15"} << int(Whole)
        << "p20231112131415.jpg";
    QTest::newRow("the hour as written, 24 hours, no zone applied")
        << QByteArray("JPG") << QStringList{original + "2021:02:03 16:05:06"} << int(Whole)
        << "p20210203160506.jpg";
    QTest::newRow("zeros for an unknown time give way to the next tag")
        << QByteArray("JPG")
        << QStringList{original + "0000:00:00 00:00:00", image + "2023:11:12 13:14:15"}
        << int(Whole) << "p20231112131415.jpg";
    QTest::newRow("blanks for an unknown time give way to the next tag")
        << QByteArray("JPG")
        << QStringList{original + "    :  :     :  :  ", digitized + "2022:05:06 07:08:09"}
        << int(Whole) << "p20220506070809.jpg";
    QTest::newRow("no EXIF") << QByteArray("JPG") << QStringList{} << int(Whole) << "p.jpg";
    // Unlike the row above, this file does have an EXIF block, so finding the block is not enough
    // to yield a time.
    QTest::newRow("EXIF without a time")
        << QByteArray("JPG") << QStringList{"Exif.Image.Make=Zelvane"} << int(Whole) << "p.jpg";
    QTest::newRow("only the header is needed: image data cut short")
        << QByteArray("JPG") << QStringList{original + "2021:02:03 04:05:06"} << int(CutInImage)
        << "p20210203040506.jpg";
    QTest::newRow("truncated inside the EXIF block")
        << QByteArray("JPG") << QStringList{original + "2021:02:03 04:05:06"} << int(CutInExif)
        << "p.jpg";
    QTest::newRow("truncated after the start marker")
        << QByteArray("JPG") << QStringList{original + "2021:02:03 04:05:06"} << int(CutAfterStart)
        << "p.jpg";
    QTest::newRow("a damaged EXIF block")
        << QByteArray("JPG") << QStringList{original + "2021:02:03 04:05:06"} << int(BrokenExif)
        << "p.jpg";
    // The file is still called p.jpg, so the time is found only if the format is judged by content
    // and not by suffix.
    QTest::newRow("a PNG image with EXIF")
        << QByteArray("PNG") << QStringList{original + "2021:02:03 04:05:06"} << int(Whole)
        << "p20210203040506.jpg";
}

void TestCaptureTime::captureTime()
{
    QFETCH(QByteArray, format);
    QFETCH(QStringList, tags);
    QFETCH(int, damage);

    TestTree tree;
    QVERIFY(tree.dir("d"));
    const QString path = tree.path("d/p.jpg");
    QVERIFY(writePhoto(path, format.constData(), tags));
    // The local variable hides the function of the same name, hence the leading "::".
    QVERIFY(::damage(path, Damage(damage)));

    HAddTimeRule rule;
    rule.TimeSource = 5;
    rule.TimeFormat = 7;
    // The expected names place the time four characters before the end: p.jpg becomes p, the time,
    // then .jpg.
    rule.Position = -5;
    HRenameInfo record;
    record.setFileInfo(QFileInfo(path));
    record.setTopPath(tree.path());
    // The file info and the top path must be set first, as the old path is relative to the top:
    // d/p.jpg gives "/d".
    QVERIFY(record.fillOldFromFileInfo());
    record.setNewPath(record.oldPath());
    record.setNewName(record.oldName());
    const HRuleOutput ran = rule.process({&record});
    QCOMPARE(ran.pointers().size(), 1);
    QTEST(ran.pointers().first()->newName(), "expected");
    QCOMPARE(ran.pointers().first()->newPath(), QStringLiteral("/d"));
    // A photo the rule found no time in says so.
    QFETCH(QString, expected);
    // An expected name equal to the original marks a row without a time, so the note is checked
    // without a column of its own.
    QCOMPARE(ran.pointers().first()->note(),
             expected == QLatin1String("p.jpg") ? QStringLiteral("没有拍摄时间") : QString());
}

void TestCaptureTime::notAPhoto_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::newRow("a text file named .jpg") << QByteArray("not an image\n") << "t.jpg";
    QTest::newRow("an empty file named .jpg") << QByteArray() << "e.jpg";
    QTest::newRow("a JPEG start marker and nothing more") << QByteArray("\xff\xd8\xff") << "s.jpg";
    // The length is passed because the literal contains a zero byte, at which the plain
    // constructor would stop after three bytes.
    QTest::newRow("a TIFF header and nothing more") << QByteArray("II*\0", 4) << "t.tif";
    // The content "gone" is a signal to notAPhoto() not to create the file.
    QTest::newRow("a missing file") << QByteArray("gone") << "gone.jpg";
}

void TestCaptureTime::notAPhoto()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);

    TestTree tree;
    const bool missing = content == "gone";
    if (!missing)
        QVERIFY(tree.file(name, content));
    HReadFile file;
    // The reader is tried directly only when open() returns an empty result; the rule below is run
    // for every row, the missing file included.
    if (file.open(HFileSystem::encodeName(tree.path(name))).isEmpty())
        QVERIFY(!readCaptureTime(file).isValid());

    HAddTimeRule rule;
    rule.TimeSource = 5;
    HRenameInfo record;
    record.setFileInfo(QFileInfo(tree.path(name)));
    // Old path and name are set by hand here, so the missing file gets the same kind of record as
    // the others.
    record.setOldPath(QStringLiteral("/"));
    record.setOldName(name);
    record.setNewPath(record.oldPath());
    record.setNewName(name);
    const HRuleOutput ran = rule.process({&record});
    QCOMPARE(ran.pointers().size(), 1);
    QCOMPARE(ran.pointers().first()->newName(), name);
    QCOMPARE(ran.pointers().first()->note(), QStringLiteral("没有拍摄时间"));
}

void TestCaptureTime::directoryRecord()
{
    // A directory has no photo, even one named like a photo.
    TestTree tree;
    QVERIFY(tree.dir("d/a.jpg"));
    HAddTimeRule rule;
    rule.TimeSource = 5;
    rule.Position = -1;
    HRenameInfo record;
    record.setFileInfo(QFileInfo(tree.path("d/a.jpg")));
    record.setTopPath(tree.path());
    QVERIFY(record.fillOldFromFileInfo());
    record.setNewPath(record.oldPath());
    record.setNewName(record.oldName());
    // A directory's record carries its whole path in the old path and leaves the name empty, so
    // there is no name for the rule to extend.
    QVERIFY(record.oldName().isEmpty());
    const HRuleOutput ran = rule.process({&record});
    QCOMPARE(ran.pointers().size(), 1);
    QCOMPARE(ran.pointers().first()->newPath(), QStringLiteral("/d/a.jpg"));
}

void TestCaptureTime::planSaysWhy()
{
    // The row of a photo without a capture time stays, and its reason says why;
    // the note lasts only as long as the chain that made it.
    TestTree tree;
    QVERIFY(writePhoto(tree.path("a.jpg"), "JPG",
                       {QStringLiteral("Exif.Photo.DateTimeOriginal=2021:02:03 04:05:06")}));
    QVERIFY(tree.file("b.jpg", "no photo"));
    HSearchSettings mgr;
    mgr.topPath = tree.path();
    const HRecords records = HRun::search(mgr).records;
    // QCOMPARE wants both sides of the same type, hence size_t.
    QCOMPARE(records.size(), size_t(2));
    // The checks below rely on the order of the rows: 0 is a.jpg with a time, 1 is b.jpg without.
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    const QList<bool> visible(2, true);

    HAddTimeRule taken;
    taken.TimeSource = 5;
    const HRenamePlan plan = HRun::preview({&taken}, rows, visible);
    QCOMPARE(plan.predicted(0), HOutcome::Renamed);
    QCOMPARE(plan.reason(0), QString());
    QCOMPARE(plan.predicted(1), HOutcome::Unchanged);
    QCOMPARE(plan.reason(1), QStringLiteral("没有拍摄时间"));

    // A later rule that renames the row all the same leaves nothing to explain.
    HAddTextRule prefix;
    prefix.AddText = QStringLiteral("x_");
    const HRenamePlan renamed = HRun::preview({&taken, &prefix}, rows, visible);
    QCOMPARE(renamed.predicted(1), HOutcome::Renamed);
    QCOMPARE(renamed.reason(1), QString());

    // A chain without the rule forgets the note.
    const HRenamePlan none = HRun::preview({}, rows, visible);
    // The same rows have already been through two previews, so a note left on the record from the
    // first would show up here.
    QCOMPARE(none.predicted(1), HOutcome::Unchanged);
    QCOMPARE(none.reason(1), QString());
}

// The rows cover two decisions: how many trailing words of the make count as company suffix, from
// none to three, and whether the make is left out because the model already begins with its first
// word, whatever the letter case.
void TestCaptureTime::cameraName_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("camera");

    QTest::newRow("company name before a model that names the brand")
        << "NIKON CORPORATION" << "NIKON D750" << "NIKON D750";
    QTest::newRow("brand repeated in the model")
        << "Canon" << "Canon EOS 80D" << "Canon EOS 80D";
    QTest::newRow("brand repeated in another letter case")
        << "SAMSUNG" << "Samsung Galaxy S7" << "Samsung Galaxy S7";
    QTest::newRow("plain make before a model without it") << "SONY" << "ILCE-7M3"
                                                          << "SONY ILCE-7M3";
    QTest::newRow("two words of company suffix dropped")
        << "OLYMPUS IMAGING CORP." << "E-M5" << "OLYMPUS E-M5";
    QTest::newRow("Co., Ltd. dropped") << "Minolta Co., Ltd." << "DiMAGE 7" << "Minolta DiMAGE 7";
    QTest::newRow("CO.,LTD without a blank dropped")
        << "XIAOMI CO.,LTD" << "Mi 9" << "XIAOMI Mi 9";
    QTest::newRow("Inc. dropped") << "Apple Inc." << "iPhone 12" << "Apple iPhone 12";
    QTest::newRow("COMPANY, LTD. dropped")
        << "RICOH IMAGING COMPANY, LTD." << "PENTAX K-1" << "RICOH PENTAX K-1";
    QTest::newRow("a company name of two words keeps both")
        << "EASTMAN KODAK COMPANY" << "DC290" << "EASTMAN KODAK DC290";
    QTest::newRow("make without a suffix kept whole") << "Apple" << "iPhone 12"
                                                      << "Apple iPhone 12";
    // Suffixes have to match as whole words: this make begins with "Co" yet is kept.
    QTest::newRow("a word that merely starts like a suffix stays")
        << "Cosina" << "Voigtlander" << "Cosina Voigtlander";
    QTest::newRow("the model alone") << "" << "EOS 80D" << "EOS 80D";
    // With one part empty, the result has no blank left over at either end.
    QTest::newRow("the make alone, without its suffix") << "NIKON CORPORATION" << ""
                                                        << "NIKON";
    QTest::newRow("neither") << "" << "" << "";
}

void TestCaptureTime::cameraName()
{
    QFETCH(QString, make);
    QFETCH(QString, model);
    // Without "::" the name would mean this test slot, which takes no arguments.
    QTEST(::cameraName(make, model), "camera");
}

// No GUI application is created, since QImage can be filled and saved without one.
QTEST_GUILESS_MAIN(TestCaptureTime)
#include "tst_capturetime.moc"
