#ifndef ZELVANE_APP_SORTRANKS_H
#define ZELVANE_APP_SORTRANKS_H

#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// Where each row's text of a name or path column stands in the list's
// collation order, worked out on a pool thread right after the rows got their
// texts (a search, a preview, records that moved), so that a click on the
// header compares numbers instead of making 100,000 collation keys on the
// window's thread. A column counts once it is ready; until then a sort makes
// its keys as before.
class SortRanks
{
public:
    // One column's texts, row for row, as the records hold them, and how the
    // column shows such a text.
    struct Column
    {
        int column;
        QString (*shown)(const QString &raw);
        std::vector<QString> raw;
    };

    // Starts the work, column after column; the work stops early once no one
    // holds the table any more.
    static std::shared_ptr<const SortRanks> start(std::vector<Column> columns);

    // Until every table started is done (or dropped).
    static void waitForAll();

    // Whether the column is one of the table's and its ranks are done.
    bool ready(int column) const;
    qint32 rank(int column, int row) const;

private:
    static constexpr int kColumns = 5;
    int slot(int column) const;

    std::array<int, kColumns> m_columns{-1, -1, -1, -1, -1};
    std::array<std::vector<qint32>, kColumns> m_ranks;
    std::array<std::atomic<bool>, kColumns> m_ready{};
};

#endif
