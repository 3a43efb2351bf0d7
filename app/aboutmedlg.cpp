#include "app/aboutmedlg.h"
#include "ui_aboutmedlg.h"

#include <QFile>
#include <QXmlStreamReader>

#include "zelvaneversion.h"

// The AppStream file is compiled in as it is installed: the releases it lists
// are the one history, told the same to software centres and in this dialog.
static void initAboutResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(about);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

struct Release
{
    QString title;       // "0.1（2026-12-15）"
    QStringList notes;   // the paragraphs in Chinese where the file has them
    QStringList english; // the untranslated ones
};

// The releases of an AppStream file, newest first as it lists them; none when
// it does not parse.
QList<Release> releasesOf(QIODevice &metainfo)
{
    QList<Release> releases;
    QXmlStreamReader xml(&metainfo);
    Release *current = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("release")) {
            const QString version = xml.attributes().value(QLatin1String("version")).toString();
            const QString date = xml.attributes().value(QLatin1String("date")).toString();
            releases.append(
                {date.isEmpty() ? version : QStringLiteral("%1（%2）").arg(version, date), {}, {}});
            current = &releases.last();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("release")) {
            current = nullptr;
        } else if (current && xml.isStartElement() &&
                   (xml.name() == QLatin1String("p") || xml.name() == QLatin1String("li"))) {
            const QString lang = xml.attributes().value(QLatin1String("xml:lang")).toString();
            // The file's line breaks and indentation are no part of the text.
            const QString text =
                xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            if (lang.isEmpty())
                current->english << text;
            else if (lang.startsWith(QLatin1String("zh")))
                current->notes << text;
        }
    }
    return xml.hasError() ? QList<Release>() : releases;
}

} // namespace

AboutMeDlg::AboutMeDlg(QWidget *parent) : QDialog(parent), ui(new Ui::AboutMeDlg)
{
    initAboutResources();
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    ui->lb2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The version zelvane-cli --version and the package give.
    ui->lb2->setText(QStringLiteral("Zelvane批量文件改名 %1").arg(QStringLiteral(ZELVANE_VERSION)));

    QFile metainfo(QStringLiteral(":/about/metainfo.xml"));
    const QList<Release> releases =
        metainfo.open(QIODevice::ReadOnly) ? releasesOf(metainfo) : QList<Release>();
    if (!releases.isEmpty()) {
        // In the face and size of the notes above.
        const auto paragraph = [](const QString &text, int indent) {
            return QStringLiteral("<p style=\"-qt-block-indent:%1;\"><span style=\"font-family:"
                                  "'SimSun'; font-size:9pt;\">%2</span></p>")
                .arg(indent)
                .arg(text.toHtmlEscaped());
        };
        QString html = paragraph(QString(), 0) + paragraph(QStringLiteral("版本历史"), 0);
        for (const Release &release : releases) {
            html += paragraph(release.title, 0);
            for (const QString &note : release.notes.isEmpty() ? release.english : release.notes)
                html += paragraph(note, 1);
        }
        QTextCursor end(ui->teCopyright->document());
        end.movePosition(QTextCursor::End);
        end.insertHtml(html);
    }
}

AboutMeDlg::~AboutMeDlg()
{
    delete ui;
}
