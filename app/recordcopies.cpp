/*
 * Gives a step its own copies of the rows' records and hands back only those it changed. The
 * constructor notes in `sources` which record each copy came from; followRows uses that to line
 * `pointers` up with the rows again. giveBack reads `changed` as positions in that line-up, so its
 * `rows` must have the same order.
 */
#include "app/recordcopies.h"

#include <QHash>

#include <algorithm>

#include "app/prefetch.h"
#include "engine/record/hrenameinfo.h"

RecordCopies::RecordCopies(const QList<HRenameInfo *> &rows)
{
    records.reserve(size_t(rows.size()));
    pointers.reserve(rows.size());
    sources.reserve(size_t(rows.size()));
    for (const HRenameInfo *row : rows) {
        // A null row keeps its place with a null copy, so one index fits all three lists.
        records.push_back(row ? std::make_unique<HRenameInfo>(*row) : nullptr);
        pointers.append(records.back().get());
        sources.push_back(row);
    }
}

bool RecordCopies::followRows(const QList<HRenameInfo *> &rows)
{
    changed.clear();
    if (std::equal(sources.begin(), sources.end(), rows.begin(), rows.end())) {
        // An earlier call may have reordered `pointers`, while `records` still lies in the order
        // of `sources`.
        pointers.clear();
        for (const auto &record : records)
            pointers.append(record.get());
        return true;
    }
    QHash<const HRenameInfo *, HRenameInfo *> copyOf;
    copyOf.reserve(qsizetype(sources.size()));
    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources[i])
            copyOf.insert(sources[i], records[i].get());
    }
    QList<HRenameInfo *> followed;
    followed.reserve(rows.size());
    for (const HRenameInfo *row : rows) {
        HRenameInfo *copy = row ? copyOf.value(row) : nullptr;
        if (row && !copy)
            return false;
        followed.append(copy);
    }
    // Replaced only once every row has its copy: on false the old line-up stays, though `changed`
    // is already empty. Rows A, B, C now listed as C, A get two pointers; B's copy stays in
    // `records`.
    pointers = std::move(followed);
    return true;
}

void RecordCopies::giveBack(const QList<HRenameInfo *> &rows, bool swap)
{
    // A record both settled and moved back is listed twice: swapped twice,
    // the row would get its old self back.
    std::sort(changed.begin(), changed.end());
    // unique drops only equal neighbours, hence the sort: 7, 2, 7 becomes 2, 7, 7, then 2, 7.
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (size_t k = 0; k < changed.size(); ++k) {
        // A swap touches two records at scattered places: the next ones are
        // asked for while this one swaps (100,000 took 30-40 ms before).
        if (k + 4 < changed.size()) {
            const qsizetype ahead = changed[k + 4];
            if (ahead < rows.size() && rows.at(ahead) && pointers.at(ahead)) {
                ZELVANE_PREFETCH_OBJECT(rows.at(ahead));
                ZELVANE_PREFETCH_OBJECT(pointers.at(ahead));
            }
        }
        const qsizetype i = changed[k];
        if (i >= rows.size() || !rows.at(i) || !pointers.at(i))
            continue;
        if (swap)
            std::swap(*rows.at(i), *pointers.at(i));
        else
            *rows.at(i) = *pointers.at(i);
    }
}
