#ifndef ZELVANE_CLI_CLITRANSLATOR_H
#define ZELVANE_CLI_CLITRANSLATOR_H

#include <QTranslator>

// Chinese for the words QCommandLineParser writes itself (the help's headings,
// its built-in options, its error messages), which Qt ships in English only
// unless a translation file is installed.
class CliTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

#endif
