#ifndef ZELVANE_RULES_HCONVERTTEXTRULE_H
#define ZELVANE_RULES_HCONVERTTEXTRULE_H

#include <QStringList>

#include "engine/chain/hbaserule.h"

class HOpenCC;
class HPinyinTable;

// Converts the text of a name: Simplified and Traditional Chinese by words
// (OpenCC), Chinese characters to pinyin by words (the build's pinyin table),
// full-width and half-width forms, accents, and the composed Unicode form.
class HConvertTextRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HConvertTextRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("ConvertText"); }

    const HRuleFields &fields() const override;
    int renameOne(HRenameInfo *info, HRuleRun &run) override;
    QString description() override;
    QString missingData() override;

    // What is converted: the values of Action. Any other number changes nothing.
    enum class Conversion
    {
        ToTraditional = 1,
        ToSimplified = 2,
        ToPinyin = 3,
        ToHalfWidth = 4,
        ToFullWidth = 5,
        RemoveAccents = 6,
        Compose = 7
    };
    // The Traditional Chinese written (ToTraditional) or read (ToSimplified):
    // the values of Variant. Any other number changes nothing.
    enum class Writing
    {
        Standard = 0,
        TaiwanCharacters = 1,
        TaiwanWords = 2, // and the words Taiwan uses: 软件 and 軟體
        HongKong = 3
    };
    // The values of Tone; any other number changes nothing.
    enum class ToneStyle
    {
        None = 0,   // yinhang
        Marks = 1,  // yínháng
        Numbers = 2 // yin2hang2
    };
    // The values of LetterCase; any other number changes nothing.
    enum class SyllableCase
    {
        Lower = 0,
        Capitalised = 1, // YinHang
        Upper = 2
    };
    Conversion conversion() const { return Conversion(Action); }
    void setConversion(Conversion value) { Action = int(value); }
    Writing writing() const { return Writing(Variant); }
    void setWriting(Writing value) { Variant = int(value); }
    ToneStyle toneStyle() const { return ToneStyle(Tone); }
    void setToneStyle(ToneStyle value) { Tone = int(value); }
    SyllableCase syllableCase() const { return SyllableCase(LetterCase); }
    void setSyllableCase(SyllableCase value) { LetterCase = int(value); }

    // The OpenCC configuration of the settings ("s2twp"); empty when they need none.
    QString openccConfig() const;

    // Stored settings, named as their XML elements; fields() gives their defaults.
    int Action;        // a Conversion
    int Variant;       // a Writing
    int Tone;          // a ToneStyle
    QString Separator; // between two syllables of Chinese characters
    int LetterCase;    // a SyllableCase
    int Initials;      // > 0: only the first letter of each syllable
    int HandleSuffix;  // > 0: the suffix takes part

private:
    // Whether the settings name a conversion this rule knows.
    bool settingsKnown() const;
    void convert(QString &text);
    HOpenCC *opencc();
    QString toPinyin(const QString &text);
    // Each syllable of the table as the settings write it.
    void spellSyllables(const HPinyinTable &table);

    QStringList m_spelled;
    QString m_spelledFor; // the settings m_spelled was made for
};

#endif
