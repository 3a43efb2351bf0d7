// Installs this build under /usr into a temporary DESTDIR and checks what a
// desktop and a package get: the programs, the menu entry, the icons, the
// AppStream file and the manual pages, and nothing else.
#include <QDirIterator>
#include <QDomDocument>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "zelvaneversion.h"

namespace {

// Names the desktop file, the icons and the AppStream file alike, and is also the value of the
// Icon entries that refer to them.
const QString kAppId = QStringLiteral("org.zelvane.Zelvane");

// What is left of a finished program. An exitCode of -1 means that it did not start, ran out of
// time or crashed, and both texts are empty then.
struct Output
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and waits up to two minutes for it. Without an environment given, the
// program gets that of the test.
Output run(const QString &program, const QStringList &args,
           const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Output o;
    // waitForFinished() also returns false when the program never started, so a missing program
    // and a timeout end here alike. A process still running is killed when p is destroyed.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return o;
    o.exitCode = p.exitCode();
    o.out = p.readAllStandardOutput();
    o.err = p.readAllStandardError();
    return o;
}

// One group of a desktop file ("[Desktop Entry]" by default) as key=value
// pairs, localized keys as written.
QHash<QString, QString> readDesktopEntry(const QString &path,
                                         const QString &group = QStringLiteral("[Desktop Entry]"))
{
    // Stays empty when the file cannot be opened, which looks the same as a missing group. Callers
    // that care test for the file or the key themselves.
    QHash<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    // Lines before the first header belong to no group and are skipped.
    bool inEntry = false;
    // A header line switches inEntry on only if it equals the group including its brackets, and
    // the next header switches it off again. Other lines are cut at the first equals sign, so a
    // value may contain more of them: a=b=c gives the key a and the value b=c. A repeated key
    // keeps its last value.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == group;
        else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

} // namespace

// initTestCase() installs once; the other tests then only read the installed tree or run programs
// from it, so they do not depend on each other's order.
class TestInstall : public QObject
{
    Q_OBJECT

private:
    // Holds the whole installation and removes it when the test object is destroyed.
    QTemporaryDir dest;
    QString usr; // dest + "/usr"

    QString installed(const QString &rel) const { return usr + QLatin1Char('/') + rel; }
    // Unpacks a page with the gzip program. On failure the result is empty, which then fails the
    // check for the title line.
    QByteArray manPage(const QString &name)
    {
        const Output o =
            run(QStringLiteral("gzip"),
                {QStringLiteral("-dc"), installed("share/man/man1/" + name + ".1.gz")});
        return o.exitCode == 0 ? o.out : QByteArray();
    }

private slots:
    // Qt Test runs this before all other tests and skips them if it fails, so they can take a
    // complete installation for granted.
    void initTestCase()
    {
        QVERIFY(dest.isValid());
        usr = dest.path() + QStringLiteral("/usr");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // CMake puts DESTDIR in front of every absolute install path, so /usr/bin becomes a folder
        // below dest and the system's own /usr is not touched.
        env.insert(QStringLiteral("DESTDIR"), dest.path());
        // The path of cmake and the build directory come in as macros with string literals. The
        // prefix on the command line takes the place of the one the build was configured with.
        const Output o = run(QStringLiteral(ZELVANE_CMAKE),
                             {QStringLiteral("--install"), QStringLiteral(ZELVANE_BUILD_DIR),
                              QStringLiteral("--prefix"), QStringLiteral("/usr")},
                             env);
        // The error output is the message, so a failed installation tells its reason in the test
        // log.
        QVERIFY2(o.exitCode == 0, o.err.constData());
    }

    // No test, benchmark, library or header slips in; nothing is left out.
    void exactlyTheseFiles()
    {
        QStringList files;
        // Hidden and System bring in dot files and broken links, which would be passed over
        // without them. Only files are listed, so an empty directory does not show.
        QDirIterator it(dest.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(dest.path().size() + 1);
        files.sort();
        // The list needs its own parentheses, or the macro would take its commas as separators of
        // arguments.
        QCOMPARE(files, (QStringList{
                            "usr/bin/zelvane",
                            "usr/bin/zelvane-cli",
                            "usr/share/applications/org.zelvane.Zelvane.desktop",
                            "usr/share/doc/zelvane/COPYING",
                            "usr/share/doc/zelvane/copyright",
                            "usr/share/icons/hicolor/256x256/apps/org.zelvane.Zelvane.png",
                            "usr/share/icons/hicolor/48x48/apps/org.zelvane.Zelvane.png",
                            "usr/share/icons/hicolor/scalable/apps/org.zelvane.Zelvane.svg",
                            "usr/share/kio/servicemenus/org.zelvane.Zelvane.desktop",
                            "usr/share/man/man1/zelvane-cli.1.gz",
                            "usr/share/man/man1/zelvane.1.gz",
                            "usr/share/metainfo/org.zelvane.Zelvane.metainfo.xml",
                            "usr/share/nemo/actions/zelvane-rename.nemo_action",
                            "usr/share/zelvane/pinyin.tab",
                        }));
    }

    // The copyright file gives the licence of Zelvane's own files and of every
    // source the pinyin table is made from, in their paragraph and in full.
    void tableLicences_data()
    {
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("licence");
        // This row and the next name the same file: its paragraph has to give both licences in one
        // License line.
        QTest::newRow("the npm package pinyin and its data sets")
            << "usr/share/zelvane/pinyin.tab" << "Expat";
        QTest::newRow("Unihan's kMandarin") << "usr/share/zelvane/pinyin.tab"
                                            << "Unicode-DFS-2016";
        QTest::newRow("Zelvane's own files") << "*" << "GPL-3.0-or-later";
    }
    void tableLicences()
    {
        QFETCH(QString, files);
        QFETCH(QString, licence);
        QFile f(installed("share/doc/zelvane/copyright"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Paragraphs are parted by an empty line in this format.
        const QStringList paragraphs = text.split(QStringLiteral("\n\n"));
        // Ends with the line break, so the whole Files line has to match. Without it, "*" would
        // also fit a longer pattern that starts with a star.
        const QString first = QStringLiteral("Files: %1\n").arg(files);
        const auto table = std::find_if(paragraphs.cbegin(), paragraphs.cend(),
                                        [&first](const QString &p) { return p.startsWith(first); });
        // Must come before table is read, since the end iterator points at nothing.
        QVERIFY(table != paragraphs.cend());
        // MultilineOption lets ^ and $ match at each line of the paragraph and not only at its two
        // ends.
        const QRegularExpression line(QStringLiteral("^License: (.*)$"),
                                      QRegularExpression::MultilineOption);
        QVERIFY(table->contains(line));
        // The line is split at " and " and each part compared whole: "Expat and Unicode-DFS-2016"
        // satisfies both rows for the table, while a longer name that merely contains Expat does
        // not.
        QVERIFY(line.match(*table).captured(1).split(QLatin1String(" and ")).contains(licence));
        // The full text stands in indented lines below a License line with just this one name. A
        // line that joins two licences does not count, so each needs a text of its own.
        QVERIFY2(text.contains(QLatin1String("\nLicense: ") + licence + QLatin1String("\n ")),
                 "the licence's text is missing");
    }

    // Zelvane's own licence in full beside the copyright file, and named in
    // the AppStream file.
    void ownLicence()
    {
        QFile copying(installed("share/doc/zelvane/COPYING"));
        QVERIFY(copying.open(QIODevice::ReadOnly));
        const QByteArray text = copying.readAll();
        // simplified() turns each run of blanks and line breaks into one blank, so the centred
        // title over two lines can be compared as one string.
        QVERIFY(text.simplified().startsWith("GNU GENERAL PUBLIC LICENSE Version 3, 29 June 2007"));
        // The title alone would also pass for a file that was cut off; this line stands after the
        // last of the terms.
        QVERIFY(text.contains("END OF TERMS AND CONDITIONS"));

        QDomDocument doc;
        QFile metainfo(installed("share/metainfo/" + kAppId + ".metainfo.xml"));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        QVERIFY(doc.setContent(&metainfo));
        // A missing element gives a null element with an empty text, so this fails as a plain
        // comparison.
        QCOMPARE(doc.documentElement().firstChildElement(QStringLiteral("project_license")).text(),
                 QStringLiteral("GPL-3.0-or-later"));
    }

    void programs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("window") << QStringLiteral("zelvane");
        QTest::newRow("command line") << QStringLiteral("zelvane-cli");
    }
    void programs()
    {
        QFETCH(QString, name);
        const QFileInfo program(installed("bin/" + name));
        QVERIFY(program.isExecutable());
        QFile f(program.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first four bytes of an ELF program, so a wrapper script would fail. The literal is
        // in two parts because a hex escape takes every hex digit after it, and the E would
        // otherwise become part of the number.
        QCOMPARE(f.read(4), QByteArray("\x7f"
                                       "ELF"));
    }

    void installedCliRuns()
    {
        const Output o = run(installed("bin/zelvane-cli"), {QStringLiteral("--version")});
        QCOMPARE(o.exitCode, 0);
        // ZELVANE_VERSION is a string literal that the compiler joins to the text before it.
        // trimmed() drops the line break at the end of the output.
        QCOMPARE(o.out.trimmed(), QByteArray("zelvane-cli " ZELVANE_VERSION));
    }

    void icons_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QTest::newRow("48") << "share/icons/hicolor/48x48/apps/" + kAppId + ".png" << 48;
        QTest::newRow("256") << "share/icons/hicolor/256x256/apps/" + kAppId + ".png" << 256;
    }
    void icons()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        QImage icon;
        // The format is given, so a file of another kind that was merely named .png does not load.
        QVERIFY(icon.load(installed(path), "PNG"));
        QCOMPARE(icon.size(), QSize(size, size));
        // Without an alpha channel every pixel counts as opaque.
        QVERIFY(icon.hasAlphaChannel());
        // Rounded corners: the outermost pixel is see-through, the middle is not.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        // The middle is taken from the size, so for the 48 pixel icon this is the pixel at 24, 24.
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }

    void scalableIcon()
    {
        QDomDocument svg;
        QFile f(installed("share/icons/hicolor/scalable/apps/" + kAppId + ".svg"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(svg.setContent(&f));
        QCOMPARE(svg.documentElement().tagName(), QStringLiteral("svg"));
        QCOMPARE(svg.documentElement().attribute(QStringLiteral("viewBox")),
                 QStringLiteral("0 0 64 64"));
    }

    // Values are compared whole, down to the closing semicolon of a list.
    void desktopEntry_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("type") << "Type"
                              << "Application";
        QTest::newRow("name") << "Name"
                              << "Zelvane批量文件改名";
        QTest::newRow("generic name") << "GenericName"
                                      << "Batch File Renamer";
        QTest::newRow("generic name, Chinese") << "GenericName[zh_CN]"
                                               << "批量文件改名";
        QTest::newRow("comment") << "Comment"
                                 << "Rename many files or folders at once with a chain of rules";
        QTest::newRow("comment, Chinese") << "Comment[zh_CN]"
                                          << "用一串规则一次为许多文件或目录改名";
        QTest::newRow("a selection to open: %f would start one window per file") << "Exec"
                                                                                 << "zelvane %F";
        QTest::newRow("icon") << "Icon" << kAppId;
        QTest::newRow("no terminal") << "Terminal"
                                     << "false";
        QTest::newRow("categories") << "Categories"
                                    << "Utility;FileTools;";
        QTest::newRow("folders and every kind of file, or \"open with\" leaves it out")
            << "MimeType"
            << "inode/directory;application/octet-stream;";
    }
    void desktopEntry()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const auto keys = readDesktopEntry(installed("share/applications/" + kAppId + ".desktop"));
        // Tested first, so that a missing key is reported by its name and not as an empty value.
        QVERIFY2(keys.contains(key), qPrintable(key));
        QCOMPARE(keys.value(key), value);
    }

    // What the menu entry names must be installed: the program it starts and
    // its icon in each size.
    void desktopEntryNamesInstalledFiles()
    {
        const auto keys = readDesktopEntry(installed("share/applications/" + kAppId + ".desktop"));
        // The program is what stands before the first blank: "zelvane %F" gives zelvane.
        const QString program = keys.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
        QVERIFY(QFileInfo(installed("bin/" + program)).isExecutable());
        const QString icon = keys.value(QStringLiteral("Icon"));
        for (const char *size : {"48x48", "256x256"})
            QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/icons/hicolor/%1/apps/%2.png")
                                                    .arg(QLatin1String(size), icon))));
    }

    // The context-menu entries of Dolphin and Nemo: for files and folders,
    // several at once, starting the installed program with its icon.
    void fileManagerEntries_data()
    {
        // The group column is the one with the name, the command and the icon, and iconKey is
        // needed because the two formats call the icon's key differently. Each required entry
        // carries its own group in front, as some belong to another group of the same file.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("iconKey");
        QTest::addColumn<QStringList>("required"); // key=value pairs that must be as written
        QTest::newRow("Dolphin's service menu")
            << "share/kio/servicemenus/" + kAppId + ".desktop"
            << "[Desktop Action renameWithZelvane]"
            << "Icon"
            << QStringList{"[Desktop Entry]Type=Service", "[Desktop Entry]MimeType=all/all;",
                           "[Desktop Entry]Actions=renameWithZelvane;",
                           "[Desktop Entry]X-KDE-ServiceTypes=KonqPopupMenu/Plugin"};
        QTest::newRow("Nemo's action")
            << "share/nemo/actions/zelvane-rename.nemo_action"
            << "[Nemo Action]"
            << "Icon-Name"
            << QStringList{"[Nemo Action]Selection=notnone",
                           // any: files and directories; nodirs would leave folders out.
                           "[Nemo Action]Extensions=any;",
                           // Without quotes a path with a space would split in two.
                           "[Nemo Action]Quote=double", "[Nemo Action]Dependencies=zelvane;"};
    }
    void fileManagerEntries()
    {
        QFETCH(QString, file);
        QFETCH(QString, group);
        QFETCH(QString, iconKey);
        QFETCH(QStringList, required);
        const QString path = installed(file);
        // readDesktopEntry() returns nothing for a missing file, so this check keeps that case
        // apart from a missing key.
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        const auto action = readDesktopEntry(path, group);
        QCOMPARE(action.value(QStringLiteral("Name")), QStringLiteral("用 Zelvane 批量改名"));
        // %F: the whole selection in one window; %f would open one per entry.
        QCOMPARE(action.value(QStringLiteral("Exec")), QStringLiteral("zelvane %F"));
        QVERIFY(QFileInfo(installed("bin/zelvane")).isExecutable());
        QCOMPARE(action.value(iconKey), kAppId);
        for (const QString &pair : required) {
            // Cut at the first closing bracket, which section() drops and which is therefore put
            // back: "[Nemo Action]Quote=double" gives the group "[Nemo Action]" and the pair
            // "Quote=double".
            const QString where = pair.section(QLatin1Char(']'), 0, 0) + QLatin1Char(']');
            const QString keyValue = pair.section(QLatin1Char(']'), 1);
            const auto keys = readDesktopEntry(path, where);
            // The pair is put together again from the value in the file, so a failure shows both
            // sides in full. A missing key appears as "Quote=" with nothing behind it.
            QCOMPARE(QStringLiteral("%1=%2").arg(keyValue.section('=', 0, 0),
                                                 keys.value(keyValue.section('=', 0, 0))),
                     keyValue);
        }
    }

    void metainfo()
    {
        QDomDocument doc;
        QFile f(installed("share/metainfo/" + kAppId + ".metainfo.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(doc.setContent(&f));
        const QDomElement component = doc.documentElement();
        QCOMPARE(component.attribute(QStringLiteral("type")),
                 QStringLiteral("desktop-application"));
        QCOMPARE(component.firstChildElement(QStringLiteral("id")).text(), kAppId);
        QCOMPARE(component.firstChildElement(QStringLiteral("name")).text(),
                 QStringLiteral("Zelvane批量文件改名"));
        const QString launchable = component.firstChildElement(QStringLiteral("launchable")).text();
        QVERIFY(QFileInfo::exists(installed("share/applications/" + launchable)));
        // The newest release is the version being installed.
        const QDomElement release = component.firstChildElement(QStringLiteral("releases"))
                                        .firstChildElement(QStringLiteral("release"));
        // The release listed first is the one read, so raising ZELVANE_VERSION needs a new release
        // element above the older ones.
        QCOMPARE(release.attribute(QStringLiteral("version")), QStringLiteral(ZELVANE_VERSION));
        QStringList binaries;
        // If provides or binary is missing, the first element is null, the loop does not run and
        // the empty list fails the comparison after it.
        for (QDomElement b = component.firstChildElement(QStringLiteral("provides"))
                                 .firstChildElement(QStringLiteral("binary"));
             !b.isNull(); b = b.nextSiblingElement(QStringLiteral("binary"))) {
            binaries << b.text();
            QVERIFY(QFileInfo(installed("bin/" + b.text())).isExecutable());
        }
        QCOMPARE(binaries, (QStringList{"zelvane", "zelvane-cli"}));
    }

    // Lists the section headings in the order they have in the page; the order is compared too.
    void manPages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("window") << QStringLiteral("zelvane")
                                << QStringList{"名称", "概要", "描述", "按键", "文件", "参见"};
        QTest::newRow("command line")
            << QStringLiteral("zelvane-cli")
            << QStringList{"名称", "概要", "描述", "选项", "退出状态", "示例", "文件", "参见"};
    }
    void manPages()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, sections);
        const QString page = QString::fromUtf8(manPage(name));
        // The title line carries the name in capitals, so the page of zelvane-cli starts with ".TH
        // ZELVANE-CLI 1 ".
        QVERIFY(page.startsWith(QStringLiteral(".TH %1 1 ").arg(name.toUpper())));
        // Only the first line is searched, so a version mentioned further down does not count.
        QVERIFY(page.section(QLatin1Char('\n'), 0, 0).contains("\"Zelvane " ZELVANE_VERSION "\""));
        QStringList found;
        static const QRegularExpression heading(QStringLiteral("^\\.SH (.+)$"),
                                                QRegularExpression::MultilineOption);
        // Matches come in the order of the text, which lets the list be compared as it is.
        for (auto it = heading.globalMatch(page); it.hasNext();)
            found << it.next().captured(1);
        QCOMPARE(found, sections);
    }

    // Every option the program accepts is in its manual page, and so is each
    // exit status it can end with.
    void cliManPageDocumentsTheProgram()
    {
        const QString page = QString::fromUtf8(manPage(QStringLiteral("zelvane-cli")));
        const Output help = run(installed("bin/zelvane-cli"), {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        // Takes the name without its dashes. The start of a line, a blank or a comma must come
        // before them, so that dashes inside a word are not taken for an option.
        static const QRegularExpression option(QStringLiteral("(?:^|[ ,])--([a-z-]+)"),
                                               QRegularExpression::MultilineOption);
        QStringList options;
        for (auto it = option.globalMatch(QString::fromUtf8(help.out)); it.hasNext();)
            options << it.next().captured(1);
        // The help text may mention an option more than once.
        options.removeDuplicates();
        // Shows that the pattern found real options; with an empty list the loop below would pass
        // without checking anything.
        QVERIFY(options.contains(QStringLiteral("execute")));
        for (const QString &o : std::as_const(options)) {
            // The page writes each hyphen as \-, also those inside a name, so execute is looked
            // for as \-\-execute.
            QVERIFY2(page.contains(QStringLiteral("\\-\\-") + QString(o).replace('-', "\\-")),
                     qPrintable(o));
        }
        // Cuts out the text from this heading to the next one, so that numbers in other sections
        // are not found.
        const QString statuses =
            page.section(QStringLiteral(".SH 退出状态"), 1).section(QStringLiteral(".SH "), 0, 0);
        // Every status has one entry of this form. The count catches a fifth one that the list of
        // codes below would not notice.
        QCOMPARE(statuses.count(QStringLiteral(".TP\n.B ")), 4);
        // The line break belongs to the pattern: without it, 1 would already be found in 130.
        for (const char *code : {".B 0\n", ".B 1\n", ".B 2\n", ".B 130\n"})
            QVERIFY2(statuses.contains(QLatin1String(code)), code);
    }
};

// Starts without a GUI application, so the test needs no display; QImage can load and read pixels
// without one.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
