/*
 * Answers Qt's translation lookups for the texts of QCommandLineParser from a fixed table, by
 * exact match of context and source text. Any other lookup gets a null string, on which Qt tries
 * the next installed translator and in the end shows the source text.
 */
#include "cli/clitranslator.h"

#include <cstring>

namespace {

struct Word
{
    const char *english;
    const char *chinese;
};

// The source texts as Qt 6 spells them; a text Qt rewords shows in English
// again, which tst_cli notices.
const Word kParserWords[] = {
    {"Usage: %1", "用法：%1"},
    {"[options]", "[选项]"},
    {"Options:", "选项："},
    {"Arguments:", "参数："},
    {"Displays help on commandline options.", "显示帮助、示例和退出状态。"},
    {"Displays help including Qt specific options.", "同 --help。"},
    {"Displays version information.", "显示版本。"},
    {"Unknown option '%1'.", "未知选项“%1”。"},
    {"Unknown options: %1.", "未知选项：%1。"},
    {"Missing value after '%1'.", "“%1”后面缺少值。"},
    {"Unexpected value after '%1'.", "“%1”后面不应有值。"},
};

} // namespace

QString CliTranslator::translate(const char *context, const char *sourceText,
                                 const char *disambiguation, int n) const
{
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    // The null tests come first because strcmp() must not be given a null pointer.
    if (!context || !sourceText || std::strcmp(context, "QCommandLineParser") != 0)
        return QString();
    // A “%1” has to stay in the Chinese text, since the caller fills it in after the lookup.
    for (const Word &word : kParserWords) {
        if (std::strcmp(sourceText, word.english) == 0)
            return QString::fromUtf8(word.chinese);
    }
    return QString();
}
